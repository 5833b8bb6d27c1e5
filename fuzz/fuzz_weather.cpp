// A weather file, CSV or workbook, is read or refused with WeatherSeriesError; never a crash.
#include <cstdint>
#include <span>
#include <string_view>

#include "app/weather_series.h"
#include "excel/workbook_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        app::parseWeatherCsv(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const app::WeatherSeriesError&) {
    }
    try {
        app::weatherFromSheet(excel::readXlsx(std::span<const std::uint8_t>(data, size)));
    } catch (const excel::WorkbookError&) {
    } catch (const app::WeatherSeriesError&) {
    }
    return 0;
}
