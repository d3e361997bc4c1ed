// The About box's own texts: the rights notice, the credits line and the two links.
#pragma once

namespace about {

inline constexpr const char kRightsNotice[] = "Copyright (C) 2026 by Korvanth.";
inline constexpr const char kCredits[] = "Code and graphics by Korvanth";
inline constexpr const char kEmailAddress[] = "korvanth@example.com";
inline constexpr const char kEmailUrl[] = "mailto:korvanth@example.com";
inline constexpr const char kHomePage[] = "http://www.example.org/";

} // namespace about
