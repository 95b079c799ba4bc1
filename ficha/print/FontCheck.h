// The layout's faces as this machine has them: a print stops with one line when fontconfig would
// hand a stand-in for a family the layout names.
#pragma once
#include "host/report/Layout.h"

// Exception naming the family and what fontconfig gives instead; nothing on Windows, where texts
// are fitted from the width tables built into the library.
void CheckLayoutFonts(const TLayout& ALayout);
