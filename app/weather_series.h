#pragma once
// A weather series: the air temperature, wind and sky hour by hour (or at any times) that a
// line is rated over, read from a CSV file or the first sheet of an .xlsx workbook with a
// header row. The values are kept as the spans would store them (single precision), so a
// step written into a span's design conditions gives the very same numbers.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace excel {
struct Sheet;
}

namespace app {

// Rows of steps a series may hold (the header not counted).
inline constexpr int kMaxWeatherSteps = 100000;

struct WeatherStep {
    double time = 0;               // days since 1899-12-30, as the measurements are dated
    float airTemp = 0;             // °C
    float windSpeed = 0;           // m/s
    float windDirection = 0;       // degrees from north, where the wind comes from
    std::optional<int> sky;        // 0..3 as the design conditions hold it; unset: by the sun
    std::optional<float> current;  // line current, A
    int row = 0;                   // of the file, the header being row 1
};

struct WeatherSeries {
    std::vector<WeatherStep> steps;  // in time order
    bool hasSky = false;
    bool hasCurrent = false;
};

// What is wrong with a weather file: one message naming the row, the column and the value.
class WeatherSeriesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The recognised column headers, for messages and the help: {what, names…}.
struct WeatherColumn {
    const char* what;  // how the messages name the column
    std::vector<const char*> names;
    bool required;
};
const std::vector<WeatherColumn>& weatherColumns();

// Reads a CSV file (separator "," or ";", decimal point or comma, UTF-8 or CP1251) or an
// .xlsx workbook, told apart by the file's first bytes. Throws WeatherSeriesError.
WeatherSeries readWeatherSeries(const std::filesystem::path& file);
// The same from the bytes of a CSV file, and from the first sheet of a workbook.
WeatherSeries parseWeatherCsv(std::string_view bytes);
WeatherSeries weatherFromSheet(const excel::Sheet& sheet);

// "2026-07-15 14:00", "2026-07-15T14:00:30", "15.07.2026 14:00" as days since 1899-12-30;
// nothing for any other text or a date that does not exist.
std::optional<double> parseWeatherTime(std::string_view text);
// "2026-07-15 14:00" (with ":ss" when the seconds are not 0).
std::string weatherTimeText(double time);

// The steps from..to (either end may be open), both ends included.
WeatherSeries stepsBetween(const WeatherSeries& series, std::optional<double> from, std::optional<double> to);

}  // namespace app
