#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Where the program keeps its files, decided once at start, before any file is opened.
//
// The executable's own folder is the program folder when it is a program folder (a build folder,
// a copy a user unpacked) and can be written: that stays the one place for data. An installed
// program (its sample files lie in the installed data folder, not beside it) and a program in a
// folder the user cannot write use a per-user folder in the user's data directory instead, laid
// out the same way, so each user of a machine has a folder of their own. "--program-folder DIR"
// names the folder outright.

// What the choice looks at. currentFolderFacts() gathers them from the running process; tests
// write them out.
struct FolderFacts {
    QStringList arguments;    // the command line, program name first
    QString workingDir;       // a relative --program-folder is taken from here
    QString executableDir;    // the folder of the running executable
    QString installedDataDir; // the installed sample files; empty when the program is not installed
    QString dataHome;         // the user's data directory (XDG_DATA_HOME, else ~/.local/share)
};

struct FolderChoice {
    QString folder;   // absolute, ending in '/'; empty when error is set
    QString seedFrom; // a folder whose sample files belong in `folder`; empty: nothing to copy
    QString error;    // why no folder can be used, for the user; empty on success
    bool ok() const { return error.isEmpty(); }
};

// Tells whether dir exists or can be made (with its parents) and a file can be written in it; on
// false, *reason says why.
using FolderProbe = std::function<bool(const QString& dir, QString* reason)>;

// Picks the folder. Touches the file system only through `probe`.
FolderChoice chooseProgramFolder(const FolderFacts& facts, const FolderProbe& probe);

// The real probe: makes the folder when missing, then creates and removes a file in it.
bool makeWritableFolder(const QString& dir, QString* reason);

// The facts of this process (needs the QCoreApplication).
FolderFacts currentFolderFacts();

struct SeedResult {
    bool samplesCopied = false; // the sample quote files and the code list were copied now
    QString error;              // what could not be copied; empty when all went well
};

// Fills `to` from `from` (both program folders): the sample quote files (Stock/) and the code list
// (datalist.txt) when `to` has no code list yet, keeping any quote file already there; the manual,
// the about page and the data's source and licence whenever they differ from `from`'s. Each file
// is written whole or not at all, and the code list last, so a start that fails half way is
// completed by the next. Nothing happens when `from` is empty or the same folder as `to`.
SeedResult seedProgramFolder(const QString& from, const QString& to);
