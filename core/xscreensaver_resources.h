// The picture folder a user chose for XScreenSaver's image hacks, read from the resource file
// XScreenSaver's settings program writes (~/.xscreensaver): `imageDirectory`, used only while
// `chooseRandomImages` is on. A missing, unreadable or odd file simply gives no folder.
#pragma once

#include <string>

// The value of one resource in the file's text ("" when absent); the last entry wins.
// Lines are "name:" and a value, with spaces or tabs between; "#" and "!" start comment
// lines; a backslash at the end of a line continues it on the next.
std::string resourceValue(const std::string& text, const std::string& name);

// True for the resource file's spellings of on: "True", "on", "yes", "1" (any case).
bool resourceIsOn(const std::string& value);

// The folder from the file's text: imageDirectory with a leading "~" taken as home (and a
// relative name as under home), or "" when chooseRandomImages is off or missing (as in
// XScreenSaver's defaults), the value is empty or a web address, or home is needed and "".
std::string imageFolderFromResources(const std::string& text, const std::string& home);

// The same from home's ".xscreensaver" (at most its first megabyte is read).
std::string xscreensaverImageFolder(const std::string& home);
