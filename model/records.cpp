/*
 * Defines the out-of-range error thrown for array indices and the display texts of the value
 * lists, each indexed by the stored value.
 */
#include "model/records.h"

#include <string>

namespace model {

// The message names the index and both bounds; index 0 with bounds 1..10 gives "index 0 outside
// 1..10".
void throwIndexError(int index, int lo, int hi) {
    throw std::out_of_range("index " + std::to_string(index) + " outside " + std::to_string(lo) + ".." +
                            std::to_string(hi));
}

// A higher UIndex means a lower voltage: 0 is "750", 7 is "6"; shownUIndex caps larger values at
// 7.
const char* const kVoltageText[8] = {"750", "500", "330", "220", "110", "35", "10", "6"};
const char* const kTerrainText[4] = {"Населенная местность", "Ненаселенная местность", "Труднодоступная местность",
                                     "Недоступные склоны"};
// Indices 0..7 are crossed lines, in the same voltage order as kVoltageText, matching
// isCrossedLine; 8..12 are objects on the ground.
const char* const kObstacleText[13] = {"ВЛ 750кВ",
                                       "ВЛ 500кВ",
                                       "ВЛ 330кВ",
                                       "ВЛ 220кВ",
                                       "ВЛ 110кВ",
                                       "ВЛ 35кВ",
                                       "ВЛ 10кВ",
                                       "ВЛ 6кВ",
                                       "Здание, сооружение",
                                       "Автомобильная дорога",
                                       "Железная дорога",
                                       "Трамвайная линия",
                                       "Троллейбусная линия"};
const char* const kClearnessText[4] = {"Ясно (1)", "Облачно (2)", "Пасмурно (3)", "Вечернее или ночное время (4)"};
const char* const kConditionText[4] = {"- проектные данные", "- данные последних измерений без учета габариов",
                                       "- данные последних измерений с учетом габаритов",
                                       "- усредненные данные измерений"};
// Element 0 is empty so that regions 1..7 index "I".."VII" directly.
const char* const kRegionText[8] = {"", "I", "II", "III", "IV", "V", "VI", "VII"};
const char* const kKOTypeText[4] = {"выключатель", "разъединитель", "заградитель", "трансформатор тока"};

}  // namespace model
