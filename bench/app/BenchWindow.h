#pragma once

// The main window as the app benchmarks drive it: a temporary program folder whose code list names
// 600000, logged in as "bench" and shown offscreen, with message boxes recorded instead of shown.
// The caller writes Stock/600000.TXT before the window is made.

#include "AppDir.h"
#include "CurrentUser.h"
#include "Dialogs.h"
#include "MainWindow.h"
#include "PlotWidget.h"
#include "ReasonViewer.h"
#include "TrainingView.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// The program folder, made first so the window finds it.
struct BenchFolder {
    QTemporaryDir dir;
    BenchFolder() {
        setAppDir(dir.path());
        QDir(dir.path()).mkpath("Stock");
        QFile list(dir.filePath("datalist.txt"));
        if (!list.open(QIODevice::WriteOnly))
            qFatal("cannot write the code list");
        list.write("600000\r\n");
    }
    QString quotePath() const { return dir.filePath("Stock/600000.TXT"); }
};

struct BenchWindow {
    RecordingDialogs dialogs;
    MainWindow w;
    ReasonViewer viewer{&w};
    int paints = 0;

    BenchWindow() {
        w.setReasonViewer(&viewer);
        w.resize(1280, 800);
        setUserName(QStringLiteral("bench"));
        w.show();
        QCoreApplication::processEvents();
        QObject::connect(w.training()->chart(), &plot::PlotWidget::afterPaint, &w, [this] { ++paints; });
    }
    ~BenchWindow() { w.hide(); }

    // Runs the event loop until a round delivers no paint: what the user waits for after a press.
    void settle() {
        int quiet = 0;
        while (quiet < 2) {
            const int before = paints;
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            quiet = paints == before ? quiet + 1 : 0;
        }
    }
    // Milliseconds of `action` until the event loop is idle.
    double ms(const std::function<void()>& action) {
        QElapsedTimer t;
        t.start();
        action();
        settle();
        return double(t.nsecsElapsed()) / 1e6;
    }
};
