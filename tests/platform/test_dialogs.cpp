#include "Dialogs.h"

#include <QtTest>

// The message seam's recorder, which the window tests rely on: exact texts in order, scripted
// answers, Yes/OK once the script has run out.
class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void recorder();
};

void TestDialogs::recorder() {
    RecordingDialogs rec;
    rec.answers = {false, true};
    ShowMessage("a");
    QCOMPARE(AskYesNo("b"), false);
    QCOMPARE(AskOkCancel("c"), true);
    QCOMPARE(AskYesNo("d"), true); // script ran out
    QCOMPARE(rec.texts(), (QStringList{"a", "b", "c", "d"}));
    QCOMPARE(rec.entries[1].kind, RecordingDialogs::Kind::Question);
}

QTEST_GUILESS_MAIN(TestDialogs)
#include "test_dialogs.moc"
