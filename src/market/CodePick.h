#pragma once

#include <QString>

// One code of the list file picked at random (drawRandomCode()). When the file is missing shows
// "File " + its path + "Not exists!" and returns an empty text; an unreadable file is reported as
// an error; a file without lines gives an empty text.
QString PickRandomCode();
