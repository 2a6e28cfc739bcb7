#pragma once

// Whether a screen reader listens: screens/reader_presence.
#include "screens/reader_presence.h"
