/*
 * Copies the pointers of the main window's generated form into the structs that the training view
 * and chart tools take, field by field. The training parts are dereferenced, not copied as
 * pointers, so those four form members must not be null when trainingPartsOf runs.
 */
#include "MainMenus.h"

#include "ui_MainWindow.h"

TrainingParts trainingPartsOf(Ui::MainWindow& form) {
    return {*form.tsTraining, *form.tsTrade, *form.tsSettings, *form.bpnl1};
}

TrainingMenu trainingMenuOf(Ui::MainWindow& form) {
    TrainingMenu menu;
    menu.volumePane = form.ncjl;
    menu.macdPane = form.MACD4;
    menu.enlarge = form.N24;
    menu.shrink = form.N25;
    menu.renew = form.N26;
    // Ten period actions in a fixed order: the five longer periods first, then the five minute
    // periods.
    menu.periods = {form.NDay,  form.NWeek,  form.NMonth, form.NSeason, form.NYear,
                    form.N5Min, form.N15Min, form.N30min, form.N60min,  form.N240min};
    menu.periodMenu = form.pmzqqh;
    menu.higherPeriod = form.actHigherPeriod;
    return menu;
}

ChartToolMenu chartToolMenuOf(Ui::MainWindow& form) {
    ChartToolMenu menu;
    menu.candles = form.N4;
    menu.bars = form.N5;
    menu.closeLine = form.N6;
    menu.cursorScope = form.N8;
    menu.cursorHorizontal = form.N9;
    menu.cursorVertical = form.N10;
    menu.cursorCross = form.N11;
    menu.whiteChart = form.N44;
    menu.blackChart = form.N46;
    menu.toolsPanel = form.N39;
    return menu;
}
