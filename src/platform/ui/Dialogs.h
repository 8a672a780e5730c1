#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The one seam for modal message boxes. The program installs the real boxes; tests install a
// Recorder that keeps the exact texts and gives scripted answers.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // An information box with an OK button.
    virtual void information(const QString& text) = 0;
    // A Yes/No question; true on Yes.
    virtual bool question(const QString& text) = 0;
    // An OK/Cancel confirmation, with a question icon or a warning icon; true on OK. An empty
    // caption shows the program's name.
    virtual bool confirm(const QString& text, const QString& caption = {}, bool warning = false) = 0;
    // A file or database error: the operation stopped; the text says why.
    virtual void error(const QString& text) = 0;

    // The installed instance (never null: standard error until the program installs its boxes).
    static Dialogs& instance();
    // Installs d (caller keeps ownership); nullptr puts the default back.
    static void install(Dialogs* d);
};

// Free shortcuts to the installed instance.
inline void ShowMessage(const QString& text) {
    Dialogs::instance().information(text);
}
inline bool AskYesNo(const QString& text) {
    return Dialogs::instance().question(text);
}
inline bool AskOkCancel(const QString& text, const QString& caption = {}, bool warning = false) {
    return Dialogs::instance().confirm(text, caption, warning);
}
inline void ShowError(const QString& text) {
    Dialogs::instance().error(text);
}

// Test double: records every text in order, answers questions from a script (true when the
// script runs out), and installs itself for its lifetime.
class RecordingDialogs final : public Dialogs {
public:
    enum class Kind { Information, Question, Confirm, Error };
    struct Entry {
        Kind kind;
        QString text;
        QString caption;      // confirmations only; empty: the program's name
        bool warning = false; // confirmations only: the warning icon
    };

    RecordingDialogs();
    ~RecordingDialogs() override;

    void information(const QString& text) override;
    bool question(const QString& text) override;
    bool confirm(const QString& text, const QString& caption = {}, bool warning = false) override;
    void error(const QString& text) override;

    QList<Entry> entries;
    QList<bool> answers; // consumed front first by question() and confirm()

    QStringList texts() const;
    void clear() { entries.clear(); }

private:
    Dialogs* m_previous;
    bool next();
};
