// Everything of the forms layer in one include.
#pragma once
#include "forms/Application.h"
#include "forms/Buttons.h"
#include "forms/Clipboard.h"
#include "forms/Control.h"
#include "forms/Controls.h"
#include "forms/Dialogs.h"
#include "forms/Errors.h"
#include "forms/Form.h"
#include "forms/Gauge.h"
#include "forms/LongCommand.h"
#include "forms/Menus.h"
#include "forms/Timer.h"
