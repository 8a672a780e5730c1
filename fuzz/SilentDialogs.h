#pragma once

#include "Dialogs.h"

// Message boxes that say nothing: the harnesses check behaviour, not texts, and must stay fast.
class SilentDialogs final : public Dialogs {
public:
    SilentDialogs() { install(this); }
    void information(const QString&) override { ++messages; }
    bool question(const QString&) override { return true; }
    bool confirm(const QString&) override { return true; }
    void error(const QString&) override { ++errors; }
    long messages = 0;
    long errors = 0;
};
