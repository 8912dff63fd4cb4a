#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace game::content {

// Reasons a data file was refused, one "path: reason" line each, in the
// order they were found. Paths read like `solids[2].box[0]`.
class FieldErrors {
 public:
  static constexpr size_t kMaxLines = 25;  // a hopeless file does not flood the log

  void Add(const std::string& path, const std::string& reason);
  bool Empty() const { return Count() == 0; }
  // Every reason added, also those left out of Lines.
  size_t Count() const { return lines_.size() + dropped_; }
  // The lines, with a last one telling how many more were left out.
  std::vector<std::string> Lines() const;

 private:
  std::vector<std::string> lines_;
  size_t dropped_ = 0;
};

std::string ChildPath(const std::string& parent, std::string_view key);
std::string IndexPath(const std::string& parent, size_t index);
// The JSON type's name as a reader says it ("a number", "an array", ...).
std::string TypeName(const nlohmann::json& value);

// Reads one JSON object, checking every field it is asked for and
// remembering which keys it read, so RejectUnknownKeys can report the rest.
// A value that is absent or wrong gives the fallback (or nothing) and, when
// wrong or required, an error line. Keeps references to the JSON value and
// the error list, which must outlive it.
class ObjectReader {
 public:
  ObjectReader(const nlohmann::json& value, std::string path, FieldErrors& errors);

  // False when the value is not an object (already reported).
  bool IsObject() const { return object_ != nullptr; }
  bool Has(std::string_view key) const;
  const std::string& Path() const { return path_; }
  std::string PathOf(std::string_view key) const { return ChildPath(path_, key); }
  FieldErrors& Errors() const { return errors_; }

  // The raw value, marked as read; nullptr when absent (an error when required).
  const nlohmann::json* Raw(std::string_view key, bool required = false);
  std::optional<float> Number(std::string_view key, float minValue, float maxValue, bool required = false);
  float Number(std::string_view key, float fallback, float minValue, float maxValue);
  std::optional<int> Integer(std::string_view key, int minValue, int maxValue, bool required = false);
  bool Flag(std::string_view key, bool fallback);
  std::optional<std::string> Text(std::string_view key, size_t maxLength, bool required = false);
  std::optional<engine::Vec2> Point(std::string_view key, float limit, bool required = false);

  // Every key not read so far is reported as unknown.
  void RejectUnknownKeys();

 private:
  const nlohmann::json* object_ = nullptr;
  std::string path_;
  FieldErrors& errors_;
  std::set<std::string, std::less<>> read_;
};

// Checked reads of plain values at a path.
std::optional<float> ReadNumber(const nlohmann::json& value, const std::string& path, float minValue, float maxValue,
                                FieldErrors& errors);
// [x, y], each within ±limit.
std::optional<engine::Vec2> ReadPoint(const nlohmann::json& value, const std::string& path, float limit,
                                      FieldErrors& errors);
// A list of [x, y] points, minCount to maxCount of them.
std::optional<std::vector<engine::Vec2>> ReadPoints(const nlohmann::json& value, const std::string& path, float limit,
                                                    size_t minCount, size_t maxCount, FieldErrors& errors);

}  // namespace game::content
