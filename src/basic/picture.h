// PRINT USING pictures: "#" digit positions, "." the point, "," thousands separators,
// "$$" a floating dollar sign, "-" before a negative value, "%" and the full number when
// it does not fit; text fields "\  \" (n + 2 wide) and "!" (one character); other
// characters are copied. Several values go through the fields of one picture in order
// (the picture is reused from its start when values remain).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace till {

// A value for a picture: a number (a float widened exactly, or a double) or a text.
using PictureValue = std::variant<double, std::string>;

// Formats the values by the picture. Numbers are rounded half away from zero from
// their exact binary value (the single 2.675 is 2.67499995... and prints 2.67).
std::string format_using(std::string_view picture, std::initializer_list<PictureValue> values);

}  // namespace till
