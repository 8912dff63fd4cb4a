/*
 * Turns parsed JSON into range-checked values, gathering a reason for each refusal instead of
 * stopping at the first. An ObjectReader fetches a field through Raw, which notes the key as read,
 * then checks the value itself or hands it to ReadNumber or ReadPoint with the field's full path.
 * Failures go to one shared FieldErrors and come back as nothing or a fallback, so a caller has to
 * look at that list before it trusts the result. RejectUnknownKeys works from the noted keys and
 * therefore belongs after all other reads of the object.
 */
#include "game/content/CheckedJson.h"

#include <cmath>
#include <sstream>

namespace game::content {

namespace {

// The stream's default six significant digits keep messages short: the float 0.1, widened to about
// 0.100000001, prints as 0.1.
std::string FormatNumber(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string RangeText(float minValue, float maxValue) {
  return "from " + FormatNumber(minValue) + " to " + FormatNumber(maxValue);
}

}  // namespace

void FieldErrors::Add(const std::string& path, const std::string& reason) {
  // Past the cap only the number grows: 27 reasons leave 25 lines and dropped_ at 2, so Lines
  // returns 26 entries ending in "... and 2 more".
  if (lines_.size() >= kMaxLines) {
    ++dropped_;
    return;
  }
  // An empty path stands for the document's root, where a leading ": " would say nothing.
  lines_.push_back(path.empty() ? reason : path + ": " + reason);
}

std::vector<std::string> FieldErrors::Lines() const {
  std::vector<std::string> out = lines_;
  if (dropped_ > 0) out.push_back("... and " + std::to_string(dropped_) + " more");
  return out;
}

// A root-level key gets no leading dot: "" and "solids" give "solids", while "solids[2]" and "box"
// give "solids[2].box".
std::string ChildPath(const std::string& parent, std::string_view key) {
  return parent.empty() ? std::string(key) : parent + "." + std::string(key);
}

std::string IndexPath(const std::string& parent, size_t index) { return parent + "[" + std::to_string(index) + "]"; }

std::string TypeName(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::object:
      return "an object";
    case nlohmann::json::value_t::array:
      return "an array";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::boolean:
      return "true or false";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return "a number";
    default:
      return "binary data";
  }
}

std::optional<float> ReadNumber(const nlohmann::json& value, const std::string& path, float minValue, float maxValue,
                                FieldErrors& errors) {
  if (!value.is_number()) {
    errors.Add(path, "must be a number, not " + TypeName(value));
    return std::nullopt;
  }
  const double number = value.get<double>();
  // Checked as a double before narrowing, so 1e300 is refused here and never reaches the cast to
  // float. NaN needs the isfinite test because it compares false with both bounds.
  if (!std::isfinite(number) || number < minValue || number > maxValue) {
    errors.Add(path, "must be " + RangeText(minValue, maxValue) + " (got " + FormatNumber(number) + ")");
    return std::nullopt;
  }
  return static_cast<float>(number);
}

std::optional<engine::Vec2> ReadPoint(const nlohmann::json& value, const std::string& path, float limit,
                                      FieldErrors& errors) {
  if (!value.is_array() || value.size() != 2) {
    errors.Add(path, "must be a point [x, y], not " + (value.is_array() ? "an array of " + std::to_string(value.size())
                                                                        : TypeName(value)));
    return std::nullopt;
  }
  // Both coordinates are read before either is tested, so a point with two bad values reports
  // both.
  const auto x = ReadNumber(value[0], IndexPath(path, 0), -limit, limit, errors);
  const auto y = ReadNumber(value[1], IndexPath(path, 1), -limit, limit, errors);
  if (!x || !y) return std::nullopt;
  return engine::Vec2{*x, *y};
}

std::optional<std::vector<engine::Vec2>> ReadPoints(const nlohmann::json& value, const std::string& path, float limit,
                                                    size_t minCount, size_t maxCount, FieldErrors& errors) {
  if (!value.is_array()) {
    errors.Add(path, "must be a list of points, not " + TypeName(value));
    return std::nullopt;
  }
  // A wrong count ends the read before any point is looked at, which also bounds the work and the
  // errors of a huge list.
  if (value.size() < minCount || value.size() > maxCount) {
    errors.Add(path, "must hold " + std::to_string(minCount) + " to " + std::to_string(maxCount) + " points (got " +
                         std::to_string(value.size()) + ")");
    return std::nullopt;
  }
  std::vector<engine::Vec2> points;
  bool ok = true;
  for (size_t i = 0; i < value.size(); ++i) {
    const auto p = ReadPoint(value[i], IndexPath(path, i), limit, errors);
    if (p) {
      points.push_back(*p);
    } else {
      // The loop goes on to report the other bad points, but the list is then given up whole:
      // leaving out one point would shift the rest and change the shape.
      ok = false;
    }
  }
  if (!ok) return std::nullopt;
  return points;
}

ObjectReader::ObjectReader(const nlohmann::json& value, std::string path, FieldErrors& errors)
    : path_(std::move(path)), errors_(errors) {
  if (value.is_object()) {
    object_ = &value;
  } else {
    // object_ stays null, so every later read returns quietly and the one mistake is not followed
    // by a "is missing" line per field.
    errors_.Add(path_, "must be an object, not " + TypeName(value));
  }
}

// Does not mark the key as read; a field that is only tested here still counts as unknown.
bool ObjectReader::Has(std::string_view key) const { return object_ && object_->contains(key); }

const nlohmann::json* ObjectReader::Raw(std::string_view key, bool required) {
  if (!object_) return nullptr;
  // Marked before the lookup and whatever the value turns out to be, so a field of the wrong type
  // is not reported a second time as unknown.
  read_.emplace(key);
  auto it = object_->find(key);
  if (it == object_->end()) {
    if (required) errors_.Add(PathOf(key), "is missing");
    return nullptr;
  }
  // Points into the caller's JSON. An explicit null counts as present and is left for the type
  // checks to refuse.
  return &*it;
}

std::optional<float> ObjectReader::Number(std::string_view key, float minValue, float maxValue, bool required) {
  const nlohmann::json* value = Raw(key, required);
  if (!value) return std::nullopt;
  return ReadNumber(*value, PathOf(key), minValue, maxValue, errors_);
}

float ObjectReader::Number(std::string_view key, float fallback, float minValue, float maxValue) {
  // The bool in fourth place selects the optional overload; a float there would call this function
  // again. A wrong value still adds its error before the fallback is used, and the fallback itself
  // is not range-checked.
  return Number(key, minValue, maxValue, false).value_or(fallback);
}

std::optional<int> ObjectReader::Integer(std::string_view key, int minValue, int maxValue, bool required) {
  const nlohmann::json* value = Raw(key, required);
  if (!value) return std::nullopt;
  // Goes by how the number was written: 3.0 is parsed as a float and refused, though its value is
  // whole.
  if (!value->is_number_integer() && !value->is_number_unsigned()) {
    errors_.Add(PathOf(key), "must be a whole number, not " +
                                 (value->is_number() ? "a fraction" : TypeName(*value)));
    return std::nullopt;
  }
  // A double holds every int bound exactly, so 5000000000 is compared at its real size and refused
  // before the cast could overflow.
  const double number = value->get<double>();
  if (number < minValue || number > maxValue) {
    errors_.Add(PathOf(key), "must be " + RangeText(static_cast<float>(minValue), static_cast<float>(maxValue)) +
                                 " (got " + FormatNumber(number) + ")");
    return std::nullopt;
  }
  return static_cast<int>(number);
}

bool ObjectReader::Flag(std::string_view key, bool fallback) {
  const nlohmann::json* value = Raw(key);
  if (!value) return fallback;
  // No conversion from numbers or strings: 1 and "true" are errors and give the fallback.
  if (!value->is_boolean()) {
    errors_.Add(PathOf(key), "must be true or false, not " + TypeName(*value));
    return fallback;
  }
  return value->get<bool>();
}

std::optional<std::string> ObjectReader::Text(std::string_view key, size_t maxLength, bool required) {
  const nlohmann::json* value = Raw(key, required);
  if (!value) return std::nullopt;
  if (!value->is_string()) {
    errors_.Add(PathOf(key), "must be a string, not " + TypeName(*value));
    return std::nullopt;
  }
  std::string text = value->get<std::string>();
  // size() counts UTF-8 bytes, so an accented letter such as é uses two of maxLength.
  if (text.empty() || text.size() > maxLength) {
    errors_.Add(PathOf(key), "must be 1 to " + std::to_string(maxLength) + " characters long (got " +
                                 std::to_string(text.size()) + ")");
    return std::nullopt;
  }
  // Unsigned, because the bytes of non-ASCII letters would be negative in a signed char and pass
  // for control characters. Escapes are already decoded here, so a "\n" in the file is caught.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      errors_.Add(PathOf(key), "must not hold control characters");
      return std::nullopt;
    }
  }
  return text;
}

std::optional<engine::Vec2> ObjectReader::Point(std::string_view key, float limit, bool required) {
  const nlohmann::json* value = Raw(key, required);
  if (!value) return std::nullopt;
  return ReadPoint(*value, PathOf(key), limit, errors_);
}

void ObjectReader::RejectUnknownKeys() {
  if (!object_) return;
  for (auto it = object_->begin(); it != object_->end(); ++it) {
    // Compares against what was asked for, so an optional field has to be read even when its value
    // is not needed, or it is reported here.
    if (!read_.contains(it.key())) errors_.Add(PathOf(it.key()), "is not a known field");
  }
}

}  // namespace game::content
