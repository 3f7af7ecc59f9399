// The lines of the cash desk's payment forms: "增行", "删行" and the line the
// operator works in.
#include <algorithm>

#include "cashdesk/Sfyw.h"
#include "platform/ui/FocusLeave.h"

void Tsfyw::TrackLineFocus() {
    for (int i = 0; i < 2; ++i)
        for (QWidget* w : QList<QWidget*>{slip_[i].item, slip_[i].quantity, slip_[i].amount})
            ui::OnFocusEnter(w, [this, i] { FocusedSlipLine = i + 1; });
    for (int i = 0; i < 3; ++i)
        for (QWidget* w : QList<QWidget*>{other_[i].item, other_[i].quantity, other_[i].amount})
            ui::OnFocusEnter(w, [this, i] { FocusedOtherLine = i + 1; });
    // leaving an amount box keeps the marker, so that "删行" finds the line
    for (QWidget* w : QList<QWidget*>{ComboBox8, ComboBox9, Edit13, Edit14})
        ui::OnFocusLeave(w, [this] { FocusedSlipLine = 0; });
    for (QWidget* w : QList<QWidget*>{ComboBox3, ComboBox4, ComboBox5, Edit22, Edit23, Edit27})
        ui::OnFocusLeave(w, [this] { FocusedOtherLine = 0; });
}

bool Tsfyw::FormLines(QList<VoucherLine>& lines, int*& count, int& focused) {
    switch (PageControl1->currentIndex()) {
    case 0:
        lines = SlipLines();
        count = &SlipLineCount;
        focused = FocusedSlipLine;
        return true;
    case 2:
        lines = OtherLines();
        count = &OtherLineCount;
        focused = FocusedOtherLine;
        return true;
    default: return false;
    }
}

void Tsfyw::ToolButton11Click() {
    QList<VoucherLine> lines;
    int* count = nullptr;
    int focused = 0;
    if (!FormLines(lines, count, focused) || *count >= lines.size()) return;
    const VoucherLine& line = lines[(*count)++];
    line.SetShown(true);
    line.Empty();
    line.SetEditable(true);
    line.item->setFocus();  // the new line is typed into at once
}

// Removes the focused line when it is shown; the lines under it move up.
// Every shown amount is checked first, so that a text that is no amount
// changes no line. A line of a student's voucher being changed goes only
// while every payer box shows the voucher's payer, as 删除 asks.
void Tsfyw::ToolButton12Click() {
    Run([&] {
        QList<VoucherLine> lines;
        int* count = nullptr;
        int focused = 0;
        if (!FormLines(lines, count, focused)) return;
        Total(lines);
        if (focused >= 1 && focused <= lines.size() && lines[focused - 1].Shown()) {
            if (Bar->Mode() == ui::EditMode::Modifying && PageControl1->currentIndex() == 0)
                if (const QString refusal = Payer.RefuseDifferingForDelete(changedPayer_); !refusal.isEmpty())
                    return Error(refusal);
            int k = focused - 1;
            for (; k + 1 < lines.size() && lines[k + 1].Shown(); ++k) lines[k].CopyFrom(lines[k + 1]);
            lines[k].Empty();
            lines[k].SetShown(false);
            *count = std::max(0, *count - 1);
        }
        if (PageControl1->currentIndex() == 0) ShowTotal(Edit16, Label56, Total(lines));
        else ShowTotal(Edit19, Label35, Total(lines));
    });
}
