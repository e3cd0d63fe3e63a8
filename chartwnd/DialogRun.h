#pragma once
// Runs a dialog's members through the runner that shows it: the runner works
// on a copy, which replaces the members only after OK.
#include "platform/base/Prompt.h"

#include <functional>

template <class Dialog>
int RunDialogCopy(Dialog& dlg, const std::function<int(Dialog&)>& runner) {
    if (!runner) return pv::IDCANCEL;
    Dialog copy = dlg;
    if (runner(copy) != pv::IDOK) return pv::IDCANCEL;
    dlg = copy;
    return pv::IDOK;
}
