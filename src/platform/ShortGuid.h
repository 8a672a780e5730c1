#pragma once

#include <QString>

// A new GUID in upper-case registry form without the opening brace, cut to 31 characters:
// "2BE6D96E-827F-4BF9-B33E-8740412". Identifies journal rows and names trade pictures.
QString ShortGuid();
