/*
 * Routes every modal message through one installed Dialogs object, found through a pointer held in
 * a function-local static. instance() reads that pointer on each call and falls back to a
 * StandardError that writes texts as warnings when it is null. RecordingDialogs saves the pointer
 * it replaces and puts it back in its destructor, so nested recorders must be destroyed in the
 * reverse order of their creation.
 */
#include "Dialogs.h"

#include <QDebug>

namespace {

// Until the program installs its message boxes (MessageBoxes.h), texts go to standard error so
// that nothing is lost in tools without a window.
class StandardError final : public Dialogs {
public:
    void information(const QString& text) override { qWarning().noquote() << text; }
    bool question(const QString& text) override {
        qWarning().noquote() << text;
        // Without a window nobody can answer, so every question and confirmation on standard error
        // reads as No or Cancel.
        return false;
    }
    bool confirm(const QString& text, const QString& /*caption*/, bool /*warning*/) override {
        return question(text);
    }
    void error(const QString& text) override { qWarning().noquote() << text; }
};

Dialogs*& installed() {
    static Dialogs* d = nullptr;
    return d;
}

} // namespace

Dialogs& Dialogs::instance() {
    static StandardError fallback;
    Dialogs* d = installed();
    return d ? *d : fallback;
}

void Dialogs::install(Dialogs* d) {
    installed() = d;
}

// The previous instance is captured before install() replaces it, so the destructor can restore
// exactly what was there.
RecordingDialogs::RecordingDialogs() : m_previous(installed()) {
    install(this);
}

RecordingDialogs::~RecordingDialogs() {
    install(m_previous);
}

void RecordingDialogs::information(const QString& text) {
    entries.append({Kind::Information, text, {}, false});
}

bool RecordingDialogs::question(const QString& text) {
    entries.append({Kind::Question, text, {}, false});
    return next();
}

bool RecordingDialogs::confirm(const QString& text, const QString& caption, bool warning) {
    entries.append({Kind::Confirm, text, caption, warning});
    return next();
}

void RecordingDialogs::error(const QString& text) {
    entries.append({Kind::Error, text, {}, false});
}

QStringList RecordingDialogs::texts() const {
    QStringList t;
    for (const Entry& e : entries)
        t.append(e.text);
    return t;
}

bool RecordingDialogs::next() {
    // Once the script runs out, each further question is answered true.
    return answers.isEmpty() ? true : answers.takeFirst();
}
