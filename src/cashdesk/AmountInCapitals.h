#pragma once
#include <QString>

#include "platform/db/Money.h"

// The words of an amount in Chinese capital numerals, as the payment forms
// and the refund voucher print them beside the figures: " 叁仟伍佰元整",
// " 壹元零伍分". Every text begins with one blank; the sign is dropped (the
// figures beside the words carry it). The ten positions of the forms reach
// 99,999,999.99 (kLargestInCapitals); a larger amount has no words ("").
QString AmountInCapitals(db::Money amount);

// The largest amount the words can write, either sign.
constexpr db::Money kLargestInCapitals = db::Money::FromFen(9'999'999'999);

// The refusal of a save whose amount, named `what` ("退费合计"), the words
// cannot write: "退费合计100,000,000.00元超过大写金额能写的99,999,999.99元，
// 保存失败。"; "" when they can.
QString RefuseBeyondCapitals(const QString& what, db::Money amount);
