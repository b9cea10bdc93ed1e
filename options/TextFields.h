// What the option dialogs read from the numbers users type: the text's
// leading number, the general number test, rounding to a whole number, and
// the selection of a field's whole text when it gets the focus.
#pragma once

#include <cstdint>
#include <string_view>

namespace forms {
class TextBox;
}

namespace options {

// The number the text holds, blanks ignored wherever they stand: the whole
// number, exponent included, when the text passes IsNumeric; else its
// leading number, with a point as the decimal separator (0 without one).
double DecimalReading(std::string_view text);
// Whether the whole text is one number (blanks around it allowed): a sign,
// digits with at most one point, an optional exponent.
bool IsNumeric(std::string_view text);
// The nearest whole number, a half going to the even neighbour, held
// within lo to hi.
std::int32_t WholeNumber(double value, std::int32_t lo, std::int32_t hi);

// Selects the field's whole text; failures are ignored.
void SelectAllText(forms::TextBox& box);

}  // namespace options
