// Message catalog lookup: every text the program shows passes through _().
#pragma once

#include <libintl.h>

#define _(msgid) gettext(msgid)
// Marks a text for extraction where it is translated later, at the point of use.
#define N_(msgid) msgid
