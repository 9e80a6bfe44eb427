// The resource id table: two icons, bitmaps, dialogs or templates with the same number
// would load each other's pictures, so every number is used once within its kind; and
// the snapshot tool's pictures carry the numbers its windows look them up by.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "res/Resource.h"

namespace {

TEST(ResourceTableTest, NoTwoResourcesOfOneKindShareANumber)
{
    std::ifstream in(DYVEX_TEST_DATA_DIR "/../../res/Resource.h");
    ASSERT_TRUE(in) << "res/Resource.h not found";
    // Only resources: control and command ids of different windows may repeat.
    const std::regex define(R"(^#define\s+((IDI|IDB|IDD|IDR)_\w+)\s+(\d+)\s*$)");
    std::map<std::pair<std::string, int>, std::string> seen;
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_match(line, m, define))
            continue;
        ++count;
        const auto key = std::make_pair(m[2].str(), std::stoi(m[3].str()));
        const auto [it, added] = seen.emplace(key, m[1].str());
        EXPECT_TRUE(added) << m[1].str() << " and " << it->second << " are both " << key.second;
    }
    EXPECT_GT(count, 50) << "the table was not read";
}

TEST(ResourceTableTest, TheSnapshotPicturesHaveTheirNumbers)
{
    struct Case {
        const char* name;
        int id;
        int expected;
    };
    const Case cases[] = {
        {"select", IDB_SNAPSHOT_SELECT, 439},       {"select checked", IDB_SNAPSHOT_SELECT_CHECKED, 438},
        {"line", IDB_SNAPSHOT_LINE, 440},           {"line checked", IDB_SNAPSHOT_LINE_CHECKED, 441},
        {"arrow", IDB_SNAPSHOT_ARROW, 461},         {"arrow checked", IDB_SNAPSHOT_ARROW_CHECKED, 460},
        {"rectangle", IDB_SNAPSHOT_RECT, 454},      {"rectangle checked", IDB_SNAPSHOT_RECT_CHECKED, 453},
        {"polygon", IDB_SNAPSHOT_POLYGON, 452},     {"polygon checked", IDB_SNAPSHOT_POLYGON_CHECKED, 451},
        {"ellipse", IDB_SNAPSHOT_ELLIPSE, 447},     {"ellipse checked", IDB_SNAPSHOT_ELLIPSE_CHECKED, 446},
        {"text", IDB_SNAPSHOT_TEXT, 456},           {"text checked", IDB_SNAPSHOT_TEXT_CHECKED, 455},
        {"freehand", IDB_SNAPSHOT_FREEHAND, 467},   {"freehand checked", IDB_SNAPSHOT_FREEHAND_CHECKED, 466},
        {"draw", IDB_SNAPSHOT_CURVE, 445},          {"draw checked", IDB_SNAPSHOT_CURVE_CHECKED, 444},
        {"erase", IDB_SNAPSHOT_ERASE, 459},         {"erase checked", IDB_SNAPSHOT_ERASE_CHECKED, 458},
        {"save icon", IDI_SAVE, 382},               {"cancel icon", IDI_SNAPSHOT_CANCEL, 462},
        {"ok icon", IDI_SNAPSHOT_OK, 463},          {"area icon", IDI_SNAPSHOT_AREA, 464},
        {"window icon", IDI_SNAPSHOT_WINDOW, 465},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.id, c.expected) << c.name;
}

} // namespace
