#pragma once

#include <QString>

// The longest user name accepted, in characters. A name is typed at every login and has to show
// whole in the login box and in the account window's boxes, which hold about 30 characters at
// their width; anything longer is pasted text rather than a name. It also heads the user's section
// of config.ini and is stored with every journal row, so it is kept short.
inline constexpr int kUserNameMaxLength = 32;

// Why a new account cannot take this name, as the text to show, or empty when it can. The name
// heads the user's section "[<name>]" of config.ini (code page 936), and each refused kind would
// be read back as another section, so the user's cash and position would be lost at every login:
//  - "]" ends the section name where it stands ("[" "=" ";" inside the brackets read back fine);
//  - a line break splits the line; other control characters are refused with them;
//  - blanks at either end are trimmed when the file is read;
//  - a character that code page 936 has no code for cannot be written as itself;
//  - empty, or longer than kUserNameMaxLength.
QString userNameProblem(const QString& name);
