/*
 * Turns a raw command line into words, and the words into the argument struct of either encoder.
 * splitCommandLine settles the quoting; parseHighArgs and parseLowArgs then judge the words one by
 * one, so switches may stand before, between or after the paths, and a repeated switch keeps its
 * last value. A word that fits nothing ends the parse with UsageError. No state outlives a call.
 */
#include "Args.h"

#include "forms/AnsiText.h"

#include <cctype>

namespace vexa::enc {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The cast to unsigned char matters: std::toupper is undefined for negative values, which bytes
// above 127 have where char is signed.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Digits only, at most `maxDigits` of them; -1 otherwise.
int parseNumber(const std::string& s, size_t maxDigits) {
  // The length limit also keeps v from overflowing: the callers here pass 3, so the result is at
  // most 999.
  if (s.empty() || s.size() > maxDigits) return -1;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

// The shell-style tail "> file" or ">> file" that nobody interprets: skipped, never written.
bool isRedirection(const std::string& w) { return !w.empty() && w[0] == '>'; }
// In ">>file" the target is part of the word; after a bare ">" or ">>" it is the next word.
bool redirectionNeedsTarget(const std::string& w) { return w == ">" || w == ">>"; }

} // namespace

std::vector<std::string> splitCommandLine(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  const size_t n = line.size();
  // Program name: up to the closing quote when quoted, else up to the first blank.
  while (i < n && isBlank(line[i])) ++i;
  // Backslashes have no special meaning in the program name, so a quoted path ending in one still
  // closes at its quote.
  if (i < n && line[i] == '"') {
    ++i;
    while (i < n && line[i] != '"') ++i;
    if (i < n) ++i;
  } else {
    while (i < n && !isBlank(line[i])) ++i;
  }
  for (;;) {
    while (i < n && isBlank(line[i])) ++i;
    if (i >= n) break;
    std::string word;
    bool quoted = false;
    // A blank ends the word only outside quotes; an unclosed quote runs to the end of the line.
    while (i < n && (quoted || !isBlank(line[i]))) {
      if (line[i] == '\\') {
        size_t slashes = 0;
        while (i < n && line[i] == '\\') { ++slashes; ++i; }
        if (i < n && line[i] == '"') {
          // Before a quote each pair of backslashes gives one. With three, one backslash and a
          // literal quote are stored; with two, one backslash is stored and the quote is left for
          // the next pass, where it toggles quoting.
          word.append(slashes / 2, '\\');
          if (slashes % 2 == 1) { word.push_back('"'); ++i; }
        } else {
          word.append(slashes, '\\');
        }
      } else if (line[i] == '"') {
        if (quoted && i + 1 < n && line[i + 1] == '"') {  // "" inside quotes is one quote
          word.push_back('"');
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        word.push_back(line[i++]);
      }
    }
    // A pair of quotes with nothing inside still yields an empty word, which the parsers reject as
    // a file name.
    words.push_back(word);
  }
  return words;
}

HighArgs parseHighArgs(const std::vector<std::string>& words) {
  HighArgs a;
  bool haveSource = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (isRedirection(w)) {
      // If the bare ">" is the last word, this steps past the end and the loop condition stops
      // there.
      if (redirectionNeedsTarget(w)) ++i;
      continue;
    }
    // A lone "-" is no switch and falls through to the path handling.
    if (w.size() > 1 && w[0] == '-') {
      const std::string u = upper(w.substr(1));
      if (u == "QUIT") { a.quit = true; continue; }
      if (u == "MONO") { a.mono = true; continue; }
      // The program leaves the quick codec's mode switch on a High line after a Low batch;
      // High knows only stereo and -MONO, so the switch carries nothing here.
      if (u.size() == 2 && u[0] == 'M' && u[1] >= '0' && u[1] <= '3') continue;
      if (u.compare(0, 5, "PRIO=") == 0) {
        const std::string p = u.substr(5);
        if (p == "HIGHEST") a.priority = Priority::Highest;
        else if (p == "HIGHER") a.priority = Priority::Higher;
        else if (p == "NORMAL") a.priority = Priority::Normal;
        else if (p == "LOWER") a.priority = Priority::Lower;
        else if (p == "LOWEST") a.priority = Priority::Lowest;
        else throw UsageError("unknown priority \"" + w + "\" (HIGHEST, HIGHER, NORMAL, LOWER or LOWEST)");
        continue;
      }
      // -1 means "not a number of up to three digits", so -1000 is reported as an unknown switch,
      // while -31 is reported as out of range.
      const int rate = parseNumber(u, 3);
      if (rate >= 0) {
        if (rate < 32 || rate > 320) throw UsageError("bitrate " + u + " out of range (32 to 320 kbit/s)");
        a.bitrate = rate;
        continue;
      }
      throw UsageError("unknown switch \"" + w + "\"");
    }
    if (haveSource) throw UsageError("more than one source file (\"" + a.source + "\", \"" + w + "\")");
    if (w.empty()) throw UsageError("empty source file name");
    a.source = w;
    haveSource = true;
  }
  if (!haveSource) throw UsageError("no source file given");
  return a;
}

LowArgs parseLowArgs(const std::vector<std::string>& words) {
  LowArgs a;
  int paths = 0;
  for (const std::string& w : words) {
    if (w.size() > 1 && w[0] == '-') {
      const std::string u = upper(w.substr(1));
      const char kind = u[0];
      // For switches such as -MONO the tail is no number and gives -1, which fails the numeric
      // branches and lets the word reach its own.
      const int value = parseNumber(u.substr(1), 3);
      // The size test turns away padded forms such as -M01, whose value alone would pass.
      if (kind == 'M' && value >= 0 && value <= 3 && u.size() == 2) {
        a.mode = static_cast<ChannelMode>(value);
      } else if (u == "MONO") {  // the High line's mono switch, which the program may leave here
        a.mode = ChannelMode::Mono;
      } else if (kind == 'B' && value > 0) {
        // -B0 never gets here, since the branch needs a value above 0; it ends as an unknown
        // switch.
        if (value < 8 || value > 448) throw UsageError("bitrate switch " + w + " out of range (8 to 448)");
        a.rateSwitch = value;
      } else if (kind == 'N' && (value == 4 || value == 8 || value == 12 || value == 16) && u[1] != '0') {
        a.jointBound = value;
      } else if (kind == 'L' && value >= 1 && value <= 3 && u.size() == 2) {
        a.layer = static_cast<Layer>(value);
      } else {
        throw UsageError("unknown switch \"" + w + "\"");
      }
      continue;
    }
    if (w.empty()) throw UsageError("empty file name");
    // Position decides: the first path is the source, the second the output.
    if (paths == 0) a.source = w;
    else if (paths == 1) a.output = w;
    else throw UsageError("unexpected argument \"" + w + "\" (a source and an output file only)");
    ++paths;
  }
  if (paths < 2) throw UsageError(paths == 0 ? "no source and output file given" : "no output file given");
  return a;
}

// The dot is not searched for, it simply stays: "song.wav" is cut to "song." before "mp3" is
// added.
std::string highOutputPath(const std::string& source) {
  // The last three characters, not bytes: a name may end in a character of several bytes.
  return source.substr(0, ansi::TailStart(source, 3)) + "mp3";
}

} // namespace vexa::enc
