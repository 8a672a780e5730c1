/*
 * Gathers the widgets of the generated TForm1 form into five control bundles by copying its widget
 * pointers, with one function per bundle. Nothing is created or moved, so each bundle refers to
 * the form's own widgets. Some widgets go into two bundles: btn18, btn19, btn20 and rgxz2No into
 * both the training and chart-tool bundles, edt1 into training and trading, and pg2 into equity
 * and chart tools.
 */
#include "FormParts.h"

#include "ui_TForm1.h"

TrainingControls trainingControls(Ui::TForm1& ui) {
    TrainingControls c;
    c.Chart1 = ui.Chart1;
    c.StatusBar1 = ui.StatusBar1;
    // The lists keep the form's order. panels[i] is status bar panel i, and periods runs from NDay
    // through NYear and then N5Min through N240min.
    c.panels = {ui.StatusBar1Panel0, ui.StatusBar1Panel1, ui.StatusBar1Panel2, ui.StatusBar1Panel3,
                ui.StatusBar1Panel4, ui.StatusBar1Panel5, ui.StatusBar1Panel6, ui.StatusBar1Panel7};
    c.edtgpdm = ui.edtgpdm;
    c.btnNext = ui.btnNext;
    c.btnBack = ui.btnBack;
    c.btnPlay = ui.btnPlay;
    c.edt1 = ui.edt1;
    c.bsSkinButton1 = ui.bsSkinButton1;
    c.Memo1 = ui.Memo1;
    // edtma holds the seven moving-average boxes and macd holds the three MACD boxes, in the order
    // of their numbers.
    c.edtma = {ui.edtma1, ui.edtma2, ui.edtma3, ui.edtma4, ui.edtma5, ui.edtma6, ui.edtma7};
    c.macd = {ui.macd1, ui.macd2, ui.macd3};
    c.Button5 = ui.Button5;
    c.Button6 = ui.Button6;
    c.ncjl = ui.ncjl;
    c.MACD4 = ui.MACD4;
    c.N24 = ui.N24;
    c.N25 = ui.N25;
    c.N26 = ui.N26;
    c.btn19 = ui.btn19;
    c.btn20 = ui.btn20;
    c.btn18 = ui.btn18;
    c.periods = {ui.NDay,  ui.NWeek,  ui.NMonth, ui.NSeason, ui.NYear,
                 ui.N5Min, ui.N15Min, ui.N30min, ui.N60min,  ui.N240min};
    c.pmzqqh = ui.pmzqqh;
    c.rgxz2No = ui.rgxz2No;
    return c;
}

TradingControls tradingControls(Ui::TForm1& ui) {
    TradingControls c;
    c.edtkyzj = ui.edtkyzj;
    c.edtcc = ui.edtcc;
    c.edtcbj = ui.edtcbj;
    c.edtdqj = ui.edtdqj;
    c.edtzxsz = ui.edtzxsz;
    c.edtzzc = ui.edtzzc;
    c.edtfdyl = ui.edtfdyl;
    c.edtylb = ui.edtylb;
    c.edtzdkm = ui.edtzdkm;
    c.edtmmsl = ui.edtmmsl;
    c.edtsxf = ui.edtsxf;
    c.edtcszj = ui.edtcszj;
    c.edtzhmc = ui.edtzhmc;
    c.edtjycs = ui.edtjycs;
    c.edtylcs = ui.edtylcs;
    c.edtjycgl = ui.edtjycgl;
    c.edtyjl = ui.edtyjl;
    c.edtyhsl = ui.edtyhsl;
    c.edtqtfy = ui.edtqtfy;
    c.Label20 = ui.Label20;
    c.cbb1 = ui.cbb1;
    c.cbb2 = ui.cbb2;
    c.ComboBox1 = ui.ComboBox1;
    c.Button4 = ui.Button4;
    c.btnBuy = ui.btnBuy;
    c.btnSell = ui.btnSell;
    c.edtksh = ui.edtksh;
    c.edt1 = ui.edt1;
    return c;
}

// The journal bundle holds the grid, both status panes, the LED counter, the btndc button and the
// journal's tab page itself.
JournalControls journalControls(Ui::TForm1& ui) {
    JournalControls c;
    c.dbgrdh1 = ui.dbgrdh1;
    c.RzStatusPane2 = ui.RzStatusPane2;
    c.RzLEDDisplay1 = ui.RzLEDDisplay1;
    c.RzStatusPane1 = ui.RzStatusPane1;
    c.btndc = ui.btndc;
    c.tsLog = ui.tsLog;
    return c;
}

EquityControls equityControls(Ui::TForm1& ui) {
    EquityControls c;
    c.DBChart1 = ui.DBChart1;
    c.tsEquity = ui.tsEquity;
    c.pg2 = ui.pg2;
    c.btn14 = ui.btn14;
    return c;
}

// This bundle gets both radio buttons of the rgxz2 pair, while the training bundle gets only
// rgxz2No.
ChartToolControls chartToolControls(Ui::TForm1& ui) {
    ChartToolControls c;
    c.bpnl1 = ui.bpnl1;
    c.btn7 = ui.btn7;
    c.btn10 = ui.btn10;
    c.btn6 = ui.btn6;
    c.btn8 = ui.btn8;
    c.btn11 = ui.btn11;
    c.btn12 = ui.btn12;
    c.btn13 = ui.btn13;
    c.btn16 = ui.btn16;
    c.btn9 = ui.btn9;
    c.btn19 = ui.btn19;
    c.btn20 = ui.btn20;
    c.btn18 = ui.btn18;
    c.btn21 = ui.btn21;
    c.btn22 = ui.btn22;
    c.chklo = ui.chklo;
    c.N4 = ui.N4;
    c.N5 = ui.N5;
    c.N6 = ui.N6;
    c.N8 = ui.N8;
    c.N9 = ui.N9;
    c.N10 = ui.N10;
    c.N11 = ui.N11;
    c.N44 = ui.N44;
    c.N46 = ui.N46;
    c.N39 = ui.N39;
    c.rgxz2Yes = ui.rgxz2Yes;
    c.rgxz2No = ui.rgxz2No;
    c.pg2 = ui.pg2;
    c.PageControl1 = ui.PageControl1;
    return c;
}
