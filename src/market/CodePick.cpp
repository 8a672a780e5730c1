/*
 * Draws a random code, shows its notice as an information message or an error when it has one,
 * then returns the code.
 */
#include "CodePick.h"

#include "Dialogs.h"
#include "QuoteFile.h"

QString PickRandomCode() {
    const RandomCode pick = drawRandomCode();
    switch (pick.notice) {
    case RandomCode::Notice::None:
        break;
    case RandomCode::Notice::Information:
        ShowMessage(pick.text);
        break;
    case RandomCode::Notice::Error:
        ShowError(pick.text);
        break;
    }
    return pick.code;
}
