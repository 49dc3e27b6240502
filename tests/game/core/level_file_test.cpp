// Level files: a valid level reads into its records with the defaults of the fields it leaves out;
// each kind of bad file is refused with its exact lines, every problem of a file listed; a level
// set is refused as a whole for a gap, a duplicate or one bad file, and a file too large is never read.
#include "game/core/level_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

namespace pulpline {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// ParseLevel takes the text itself, so no file of this name has to exist. The name does nothing
// here but head the problem lines and fill LevelData::file.
const char* const kFile = "levels/003.json";

// Spelled out instead of built from ToString, so a kind renamed, added or moved changes the
// reader's message and fails the tests that quote it. The order counts too, since whole lines are
// compared.
const char* const kFruitKinds =
    "a fruit kind (Banana, Orange, Cocos, Watermalon, GreenApple, RedApple, Grape, Kiwi, PineApple, Lemon, "
    "Paprika, SpicyPaprika, Salad, Peach, Pear, Strawberry, Blackberry, Pomegranate, Gift)";
// Compared character for character like the fruit list, so a new obstacle kind must be entered
// here in the place where the reader's message names it.
const char* const kObstacleKinds =
    "an obstacle kind (Normal, Bomb, Cutter, Flamethrower, Snowman, Scissors, PalmTree, CrabHand, TrashCan, "
    "SpikeRotator)";

// Orange at (-2, 2) radius 0.99; Lemon at (2, 2) radius 1.22; Bomb at (0, 4.5) radius 0.44; player at
// (0, -4) inside x -4..4, z -6..6.
json BaseLevel() {
    // Many expected lines hold figures worked out from these positions and scales: Orange and
    // Lemon stand 4 apart, and their radii add up to 0.99 + 1.22 = 2.21. Moving or rescaling
    // anything here means recomputing those figures, and the line and column numbers of the tests
    // that edit the text.
    return json::parse(R"({
      "format": 1, "id": 3, "name": "Base", "theme": 1, "maxRopeLength": 20,
      "camera": { "position": [0, 14, -9], "rotation": [60, 0, 0], "fov": 55 },
      "player": { "position": [0, 0, -4], "rotation": [0, 0, 0], "bounds": [-4, 4, 0, 0, -6, 6] },
      "spool": [0, 0, -6.5],
      "fruits": [ { "type": "Orange", "position": [-2, 0, 2], "scale": 1.5 },
                  { "type": "Lemon", "position": [2, 0, 2], "rotation": [0, 30, 0], "scale": 2 } ],
      "obstacles": [ { "type": "Bomb", "position": [0, 0, 4.5] } ]
    })");
}

// A ground path from the start round the orange's right and up its left, and two step arrows: the
// first revealed at the start, the second by walking into the first one's volume.
json Tutorial() {
    // The path keeps off the orange's footprint: (-2, 0.5) and (-3.5, 2) are both 1.5 from its
    // centre at (-2, 2), beyond the radius of 0.99. The last arrow carries no trigger, because a
    // volume there is refused.
    return json::parse(R"({
      "path": [[0, 0, -2], [-2, 0, 0.5], [-3.5, 0, 2]],
      "arrows": [ { "type": "Straight", "position": [0, 0, -3], "rotation": [0, 90, 0], "scale": 1.5,
                    "trigger": { "position": [0, 0, -1], "size": [2, 1, 1] } },
                  { "type": "Rotate", "position": [-2, 0, 0] } ]
    })");
}

// The default argument is evaluated anew on each call, so a test gets its own tutorial document
// and can edit it without touching another test's.
json WithTutorial(json tutorial = Tutorial()) {
    json level = BaseLevel();
    level["tutorial"] = std::move(tutorial);
    return level;
}

// Returns the problem lines, so a valid file is one that gives an empty list. Pass a record to
// look at what was read; without one the result goes into a scratch record and is dropped.
std::vector<std::string> Parse(const std::string& text, LevelData* level = nullptr) {
    LevelData scratch;
    std::vector<std::string> errors;
    const bool ok = ParseLevel(text, kFile, level ? *level : scratch, errors);
    // Checked on each call: the return value and the list must agree, so neither a refusal without
    // a line nor a line beside a success gets through.
    EXPECT_EQ(ok, errors.empty());
    return errors;
}

TEST(LevelFileTest, AValidLevelReadsWithTheDefaultsOfWhatItLeavesOut) {
    LevelData level;
    ASSERT_EQ(Parse(BaseLevel().dump(), &level), std::vector<std::string>{});
    EXPECT_EQ(level.file, kFile);
    EXPECT_EQ(level.id, 3);
    EXPECT_EQ(level.name, "Base");
    EXPECT_FALSE(level.gift);
    // giftId, endDelay and light are not in the base document, so this value and the next two are
    // the reader's defaults.
    EXPECT_EQ(level.giftId, -1);
    EXPECT_FLOAT_EQ(level.endDelay, 1.0f);
    EXPECT_FLOAT_EQ(level.light, 0.6f);
    EXPECT_EQ(level.theme, 1);
    EXPECT_FLOAT_EQ(level.maxRopeLength, 20.0f);
    EXPECT_FLOAT_EQ(level.cameraPosition.z, -9.0f);
    EXPECT_FLOAT_EQ(level.cameraRotation.x, 60.0f);
    EXPECT_FLOAT_EQ(level.cameraFov, 55.0f);
    EXPECT_FLOAT_EQ(level.playerPosition.z, -4.0f);
    EXPECT_EQ(level.bounds, (std::array<float, 6>{-4, 4, 0, 0, -6, 6}));
    EXPECT_FLOAT_EQ(level.spool.z, -6.5f);
    EXPECT_TRUE(level.fireworks.empty());
    ASSERT_EQ(level.fruits.size(), 2u);
    EXPECT_EQ(level.fruits[0].type, FruitType::Orange);
    EXPECT_FLOAT_EQ(level.fruits[0].scale, 1.5f);
    EXPECT_FLOAT_EQ(level.fruits[0].rotation.y, 0.0f);
    EXPECT_EQ(level.fruits[1].type, FruitType::Lemon);
    EXPECT_FLOAT_EQ(level.fruits[1].rotation.y, 30.0f);
    ASSERT_EQ(level.obstacles.size(), 1u);
    EXPECT_EQ(level.obstacles[0].type, ObstacleType::Bomb);
    EXPECT_FLOAT_EQ(level.obstacles[0].scale, 1.0f);
    EXPECT_FALSE(level.tutorial.has_value()) << "a level without a tutorial is valid";

    // Fruits may be empty.
    json empty = BaseLevel();
    // The same record was filled with two fruits just before, so finding it empty afterwards also
    // shows that a new parse replaces the old list and does not add to it.
    empty["fruits"] = json::array();
    ASSERT_EQ(Parse(empty.dump(), &level), std::vector<std::string>{});
    EXPECT_TRUE(level.fruits.empty());

    // Every optional field given, fireworks in order; obstacles may be left out.
    json full = BaseLevel();
    full["gift"] = false;
    // A giftId is accepted while gift is false; the two fields are not tied to each other.
    full["giftId"] = 2;
    full["endDelay"] = 0;
    // 2 is the top of the allowed 0.5 to 2, so this also shows that the upper end is included.
    full["light"] = 2;
    // The double nearest to 0.1 lies slightly below the float 0.1f, which is about 0.1000000015. A
    // check that compared the file's double with a float limit widened to double would refuse the
    // very limit the message states.
    full["fruits"] = json::parse(R"([{ "type": "Blackberry", "position": [0, 0, 0], "scale": 0.1 }])");
    full.erase("obstacles");
    full["fireworks"] = json::parse(R"([{ "position": [-3, 0, 6], "rotation": [-90, 0, 0] },
                                         { "position": [3, 0, 6], "rotation": [-90, 0, 0] }])");
    ASSERT_EQ(Parse(full.dump(), &level), std::vector<std::string>{});
    EXPECT_EQ(level.giftId, 2);
    EXPECT_FLOAT_EQ(level.endDelay, 0.0f);
    EXPECT_FLOAT_EQ(level.light, 2.0f);
    ASSERT_EQ(level.fruits.size(), 1u);
    EXPECT_FLOAT_EQ(level.fruits[0].scale, 0.1f);  // the lower limit itself, as a file writes it
    EXPECT_TRUE(level.obstacles.empty());
    ASSERT_EQ(level.fireworks.size(), 2u);
    // The flamethrower's flame turned away from the orange leaves it clear.
    json flame = BaseLevel();
    // Unturned, the flame's circle lies about 1.14 ahead of the position, at z 0.14, only 1.86
    // from the orange. Turned by 180 degrees it lies at about z -2.14, which is 4.14 away and well
    // over the 2.48 needed.
    flame["obstacles"][0] = {{"type", "Flamethrower"}, {"position", {-2, 0, -1}}, {"rotation", {0, 180, 0}}};
    EXPECT_EQ(Parse(flame.dump()), std::vector<std::string>{});
    // A moving bomb: its route after its own position, the speed left at its default.
    json moving = BaseLevel();
    // The route runs along z 4.5, which is 2.5 from the line of the two fruits at z 2. The bomb's
    // 0.44 plus the lemon's 1.22 needs 1.66, so the whole way is clear.
    moving["obstacles"][0]["route"] = {{"points", {{-3, 0, 4.5}, {3, 0, 4.5}}}};
    LevelData movingLevel;
    ASSERT_EQ(Parse(moving.dump(), &movingLevel), std::vector<std::string>{});
    // Two points in, two points out: the obstacle's own position is not put into the route as a
    // first point.
    ASSERT_EQ(movingLevel.obstacles[0].route.size(), 2u);
    EXPECT_EQ(movingLevel.obstacles[0].route[1], (Vector3{3, 0, 4.5f}));
    EXPECT_FLOAT_EQ(movingLevel.obstacles[0].routeSpeed, kDefaultRouteSpeed);
    // Standing at the edge of the floor, its flame reaching past it, is a valid place for it.
    flame["obstacles"][0] = {{"type", "Flamethrower"}, {"position", {-3.9, 0, 5.9}}, {"rotation", {0, 0, 0}}};
    // An obstacle is held to the bounds by its position alone, whereas a fruit needs its whole
    // footprint inside. Here the flame's circle is centred near z 7.04, past zMax 6, and the level
    // is still valid.
    EXPECT_EQ(Parse(flame.dump()), std::vector<std::string>{});
    // The record still holds the document with every optional field: the flame parses in between
    // went to a scratch record and the moving bomb to its own.
    EXPECT_FLOAT_EQ(level.fireworks[1].position.x, 3.0f);
    EXPECT_FLOAT_EQ(level.fireworks[1].rotation.x, -90.0f);
}

TEST(LevelFileTest, ATutorialReadsItsPathAndArrowsInOrderWithTheirDefaults) {
    LevelData level;
    ASSERT_EQ(Parse(WithTutorial().dump(), &level), std::vector<std::string>{});
    ASSERT_TRUE(level.tutorial.has_value());
    const TutorialData& t = *level.tutorial;
    ASSERT_EQ(t.path.size(), 3u);
    EXPECT_EQ(t.path[0], (Vector3{0, 0, -2}));
    EXPECT_EQ(t.path[2], (Vector3{-3.5f, 0, 2}));
    ASSERT_EQ(t.arrows.size(), 2u);
    EXPECT_EQ(t.arrows[0].type, TutorialArrowKind::Straight);
    EXPECT_EQ(t.arrows[0].position, (Vector3{0, 0, -3}));
    EXPECT_FLOAT_EQ(t.arrows[0].rotation.y, 90.0f);
    EXPECT_FLOAT_EQ(t.arrows[0].scale, 1.5f);
    ASSERT_TRUE(t.arrows[0].trigger.has_value());
    EXPECT_EQ(t.arrows[0].trigger->position, (Vector3{0, 0, -1}));
    EXPECT_EQ(t.arrows[0].trigger->size, (Vector3{2, 1, 1}));
    EXPECT_EQ(t.arrows[1].type, TutorialArrowKind::Rotate);
    EXPECT_EQ(t.arrows[1].rotation, Vector3{}) << "rotation defaults to none";
    EXPECT_FLOAT_EQ(t.arrows[1].scale, 1.0f);
    EXPECT_FALSE(t.arrows[1].trigger.has_value()) << "nothing follows the last arrow";

    // Either guide alone will do; a single arrow needs no volume.
    json pathOnly = Tutorial();
    // Leaving the field out is allowed, while an empty array in its place is refused, as the
    // NoArrows row shows.
    pathOnly.erase("arrows");
    ASSERT_EQ(Parse(WithTutorial(pathOnly).dump(), &level), std::vector<std::string>{});
    EXPECT_TRUE(level.tutorial->arrows.empty());
    json oneArrow = Tutorial();
    oneArrow.erase("path");
    // Erasing the first arrow leaves the one without a trigger, which is now the last as well as
    // the only one. Keeping the other instead would break the rule that the last arrow has no
    // volume.
    oneArrow["arrows"].erase(0);
    ASSERT_EQ(Parse(WithTutorial(oneArrow).dump(), &level), std::vector<std::string>{});
    EXPECT_TRUE(level.tutorial->path.empty());
    EXPECT_EQ(level.tutorial->arrows.size(), 1u);
    // The limits themselves: 64 points (off the orange's footprint), 16 arrows.
    json most = Tutorial();
    most["path"] = json::array();
    // The points all coincide, which the reader accepts: repeated points are no problem of their
    // own. The spot is about 4.5 from the orange's centre, so the count is what is being tried.
    for (size_t i = 0; i < kMaxTutorialPathPoints; ++i) most["path"].push_back({0, 0, -2});
    most["arrows"] = json::array();
    // Writes 15 arrows that each carry a volume; the sixteenth, added below, has none. That is the
    // one arrangement the trigger rules allow for a full list.
    for (size_t i = 0; i + 1 < kMaxTutorialArrows; ++i) most["arrows"].push_back(Tutorial()["arrows"][0]);
    most["arrows"].push_back(Tutorial()["arrows"][1]);
    ASSERT_EQ(Parse(WithTutorial(most).dump(), &level), std::vector<std::string>{});
    EXPECT_EQ(level.tutorial->path.size(), kMaxTutorialPathPoints);
    EXPECT_EQ(level.tutorial->arrows.size(), kMaxTutorialArrows);
}

// One way to spoil a level. The lines are the complete list the reader must give, in order, so an
// edit that breaks a second rule by accident fails its row.
struct BadLevel {
    // Becomes part of the test's name, which GoogleTest wants made of letters and digits and
    // different for each row; a space or a repeated name is rejected when the suite is set up.
    const char* name;
    // Gets a fresh copy of the base level, so a row can rely on the base positions and cannot
    // disturb the next row.
    std::function<void(json&)> edit;
    std::vector<std::string> lines;  // after "levels/003.json: "
};

// When adding a row, choose values that keep clear of the other rules: a moved fruit must still
// lie inside the bounds and away from its neighbours, unless that is the rule being tried.
// Distances in the messages are centre to centre on the floor, and what is expected is the two
// radii added.
std::vector<BadLevel> BadLevels() {
    return {
        {"MisspelledFruitKind",
         [](json& l) { l["fruits"][1]["type"] = "Lemmon"; },
         {std::string("fruits[1].type: expected ") + kFruitKinds + ", found \"Lemmon\""}},
        {"KindsAreCaseSensitive",
         [](json& l) { l["obstacles"][0]["type"] = "bomb"; },
         {std::string("obstacles[0].type: expected ") + kObstacleKinds + ", found \"bomb\""}},
        {"KindGivenAsNumber",
         [](json& l) { l["fruits"][0]["type"] = 1; },
         {std::string("fruits[0].type: expected ") + kFruitKinds + ", found 1"}},
        {"MissingRequiredField",
         [](json& l) { l.erase("maxRopeLength"); },
         {"maxRopeLength: expected a number from 5 to 100, found nothing"}},
        {"MissingNestedField",
         [](json& l) { l["camera"].erase("fov"); },
         {"camera.fov: expected a number from 10 to 120, found nothing"}},
        {"MissingFruitPosition",
         [](json& l) { l["fruits"][0].erase("position"); },
         {"fruits[0].position: expected three numbers [x, y, z], found nothing"}},
        {"MissingFruits", [](json& l) { l.erase("fruits"); }, {"fruits: expected an array, found nothing"}},
        {"OutOfRangeNumber",
         [](json& l) { l["light"] = 3; },
         {"light: expected a number from 0.5 to 2, found 3"}},
        {"OutOfRangeScale",
         [](json& l) { l["fruits"][0]["scale"] = 0.05; },
         {"fruits[0].scale: expected a number from 0.1 to 5, found 0.05"}},
        {"NegativeId", [](json& l) { l["id"] = -1; }, {"id: expected an integer >= 0, found -1"}},
        {"IdTooLargeForAnInt",
         [](json& l) { l["id"] = 4294967296LL; },
         {"id: expected an integer >= 0, found 4294967296"}},
        {"FractionalId", [](json& l) { l["id"] = 2.5; }, {"id: expected an integer >= 0, found 2.5"}},
        {"GiftIdBelowMinusOne",
         [](json& l) { l["giftId"] = -2; },
         {"giftId: expected an integer >= -1, found -2"}},
        {"WrongType", [](json& l) { l["gift"] = "yes"; }, {"gift: expected true or false, found \"yes\""}},
        {"ThemeAsText", [](json& l) { l["theme"] = "1"; }, {"theme: expected an integer, found \"1\""}},
        {"NameTooLong",
         [](json& l) { l["name"] = std::string(81, 'a'); },
         {"name: expected a text of at most 80 characters, found \"" + std::string(40, 'a') + "...\""}},
        {"VectorOfTwo",
         [](json& l) {
             // A wrong number of elements is reported for the field as a whole, with the array
             // shown.
             l["spool"] = {0, 1};
         },
         {"spool: expected three numbers [x, y, z], found [0, 1]"}},
        {"VectorWithText",
         [](json& l) {
             // With three elements the shape is right, so the problem is laid at the element:
             // index 1 holds a text, even though it reads like a number.
             l["spool"] = {0, "1", 2};
         },
         {"spool[1]: expected a number from -1000000 to 1000000, found \"1\""}},
        {"HugeCoordinate",
         [](json& l) { l["camera"]["position"][1] = 1e300; },
         {"camera.position[1]: expected a number from -1000000 to 1000000, found 1e+300"}},
        {"UnknownField",
         [](json& l) { l["camra"] = json::object(); },
         {"camra: expected one of the fields format, id, name, gift, giftId, endDelay, theme, maxRopeLength, "
          "light, camera, player, spool, fireworks, fruits, obstacles, tutorial, found an unknown field"}},
        {"UnknownNestedField",
         [](json& l) { l["fruits"][0]["colour"] = "red"; },
         {"fruits[0].colour: expected one of the fields type, position, rotation, scale, found an unknown "
          "field"}},
        {"FruitNotAnObject",
         [](json& l) { l["fruits"][0] = "Orange"; },
         {"fruits[0]: expected an object, found \"Orange\""}},
        {"FruitOutsideTheBounds",
         [](json& l) {
             // The centre at x -3.5 is inside the bounds, but the radius of 0.99 reaches from
             // -4.49 to -2.51 and crosses xMin -4. The z range is printed too although it fits.
             l["fruits"][0]["position"] = {-3.5, 0, 2};
         },
         {"fruits[0].position: expected its footprint (radius 0.99) inside player.bounds (x -4 to 4, z -6 to "
          "6), found x -4.49 to -2.51, z 1.01 to 2.99"}},
        {"ObstacleOutsideTheBounds",
         [](json& l) {
             // Only the position counts for an obstacle: z 6.2 is past zMax 6. No footprint is
             // mentioned in this message, unlike the one for a fruit.
             l["obstacles"][0]["position"] = {0, 0, 6.2};
         },
         {"obstacles[0].position: expected a position inside player.bounds (x -4 to 4, z -6 to 6), found x 0, "
          "z 6.2"}},
        {"RouteIntoAFruit",
         [](json& l) { l["obstacles"][0]["route"] = {{"points", {{-2, 0, 3.2}}}}; },
         {"obstacles[0].route: expected a route whose footprint (radius 0.44) keeps clear of fruits[0], found it "
          "runs into it"}},
        {"RouteIntoTheStart",
         [](json& l) { l["obstacles"][0]["route"] = {{"points", {{0, 0, 0}, {0, 0, -3.2}}}}; },
         {"obstacles[0].route: expected a route whose footprint keeps clear of the character's start, found it "
          "runs into it"}},
        {"RouteOffTheFloor",
         [](json& l) { l["obstacles"][0]["route"] = {{"points", {{5, 0, 4.5}}}, {"speed", 2}}; },
         {"obstacles[0].route.points[0]: expected a point inside player.bounds (x -4 to 4, z -6 to 6), found x 5, "
          "z 4.5"}},
        {"RouteWithoutPointsOrSpeed",
         [](json& l) { l["obstacles"][0]["route"] = {{"speed", 0}}; },
         {"obstacles[0].route.points: expected an array of 1 to 8 points, found nothing",
          "obstacles[0].route.speed: expected a number from 0.1 to 10, found 0"}},
        {"RouteOfNinePoints",
         [](json& l) {
             l["obstacles"][0]["route"] = {{"points", json::array()}};
             // The nine points lie on the bomb's own spot, inside the bounds and clear of the
             // fruits, so their number is the single thing wrong.
             for (int i = 0; i < 9; ++i) l["obstacles"][0]["route"]["points"].push_back({0, 0, 4.5});
         },
         {"obstacles[0].route.points: expected an array of 1 to 8 points, found an array of 9 items"}},
        {"RouteOnAFruit",
         [](json& l) { l["fruits"][0]["route"] = {{"points", {{0, 0, 0}}}}; },
         {"fruits[0].route: expected one of the fields type, position, rotation, scale, found an unknown field"}},
        {"PlayerOutsideTheBounds",
         [](json& l) {
             l["player"]["position"] = {0, 0, -7};
         },
         {"player.position: expected a start inside player.bounds (x -4 to 4, z -6 to 6), found x 0, z -7"}},
        {"InvertedBounds",
         [](json& l) { l["player"]["bounds"] = {4, -4, 0, 0, -6, 6}; },
         {"player.bounds: expected xMin < xMax, found xMin 4, xMax -4"}},
        {"BoundsOfFive",
         [](json& l) {
             l["player"]["bounds"] = {-4, 4, 0, -6, 6};
         },
         {"player.bounds: expected six numbers [xMin, xMax, yMin, yMax, zMin, zMax], found [-4, 4, 0, -6, "
          "6]"}},
        {"OverlappingFruits",
         [](json& l) {
             // The lemon now stands 2 from the orange, under the 2.21 their radii need. The bomb
             // is 2.5 away, more than its 0.44 plus the lemon's 1.22, so no second line appears.
             l["fruits"][1]["position"] = {0, 0, 2};
         },
         {"fruits[1].position: expected at least 2.21 from fruits[0] (their footprints' radii added), found "
          "2"}},
        {"ObstacleOnAFruit",
         [](json& l) {
             // The bomb is 1 from the orange's centre, and 0.44 + 0.99 = 1.43 is needed. The line
             // belongs to the obstacle, which is checked against the fruits.
             l["obstacles"][0]["position"] = {-2, 0, 3};
         },
         {"obstacles[0].position: expected at least 1.43 from fruits[0] (their footprints' radii added), "
          "found 1"}},
        // The flame reaches ahead: turned toward the orange the flamethrower covers it, turned away not.
        {"FlameOverAFruit",
         [](json& l) {
             // The positions are 3 apart, yet 1.86 is found: the distance is measured from the
             // flame's circle, about 1.14 ahead along +z. The 2.48 needed less the orange's 0.99
             // leaves a radius of about 1.49.
             l["obstacles"][0] = {{"type", "Flamethrower"}, {"position", {-2, 0, -1}}};
         },
         {"obstacles[0].position: expected at least 2.48 from fruits[0] (their footprints' radii added), "
          "found 1.86"}},
        {"PlayerOnAFruit",
         [](json& l) {
             // The start has a footprint of its own: 1.39 less the orange's 0.99 leaves 0.4 for
             // the character.
             l["player"]["position"] = {-2, 0, 1};
         },
         {"player.position: expected a start at least 1.39 from fruits[0] (their footprints' radii added), "
          "found 1"}},
        {"GiftOutsideAGiftLevel",
         [](json& l) { l["fruits"][1]["type"] = "Gift"; },
         {"fruits[1].type: expected a Gift only in a level with \"gift\": true, found \"Gift\""}},
        {"GiftLevelWithoutAGift",
         [](json& l) { l["gift"] = true; },
         {"fruits: expected exactly one Gift in a gift level, found none"}},
        {"TwoGifts",
         [](json& l) {
             // Made a gift level first, so the complaint is about the second Gift and not about
             // Gifts in an ordinary level. Only the second one is named; the first is accepted.
             l["gift"] = true;
             l["fruits"][0]["type"] = "Gift";
             l["fruits"][1]["type"] = "Gift";
         },
         {"fruits[1].type: expected at most one Gift, found a second one"}},
        // The tutorial: its own fields, then points the character cannot reach and arrows whose volumes
        // would leave the next arrow hidden.
        {"TutorialNotAnObject",
         [](json& l) { l["tutorial"] = json::array(); },
         {"tutorial: expected an object, found []"}},
        {"TutorialWithNeitherGuide",
         [](json& l) { l["tutorial"] = json::object(); },
         {"tutorial: expected a path, arrows or both, found neither"}},
        {"TutorialUnknownField",
         [](json& l) {
             l["tutorial"] = Tutorial();
             l["tutorial"]["arows"] = json::array();
         },
         {"tutorial.arows: expected one of the fields path, arrows, found an unknown field"}},
        {"EmptyPath",
         [](json& l) {
             l["tutorial"] = Tutorial();
             l["tutorial"]["path"] = json::array();
         },
         {"tutorial.path: expected an array of 1 to 64 points, found []"}},
        {"PathOfSixtyFivePoints",
         [](json& l) {
             l["tutorial"] = Tutorial();
             l["tutorial"]["path"] = json::array();
             // The points repeat one valid spot, so the sixty-fifth is refused for the count and
             // not for its place.
             for (int i = 0; i < 65; ++i) l["tutorial"]["path"].push_back({0, 0, -2});
         },
         {"tutorial.path: expected an array of 1 to 64 points, found an array of 65 items"}},
        {"PathPointOfTwo",
         [](json& l) {
             l["tutorial"] = Tutorial();
             l["tutorial"]["path"][1] = {0, 0};
         },
         {"tutorial.path[1]: expected three numbers [x, y, z], found [0, 0]"}},
        {"PathPointOutsideTheBounds",
         [](json& l) {
             l["tutorial"] = Tutorial();
             l["tutorial"]["path"][1] = {5, 0, 1};
         },
         {"tutorial.path[1]: expected a point inside player.bounds (x -4 to 4, z -6 to 6), found x 5, z 1"}},
        {"PathPointAboveTheFloor",
         [](json& l) {
             l["tutorial"] = Tutorial();
             // The height is measured from yMin, which is 0 here, with 0.5 allowed either way; 0.6
             // is just past that while x and z are fine.
             l["tutorial"]["path"][0] = {0, 0.6, -2};
         },
         {"tutorial.path[0]: expected a point at the character's height (y 0, give or take 0.5), found y "
          "0.6"}},
        {"PathPointOnAFruitAndOnTheBomb",
         [](json& l) {
             l["tutorial"] = Tutorial();
             // The second point is 0.5 from the orange's centre, inside its 0.99, and the third is
             // 0.2 from the bomb's, inside its 0.44. Fruits and obstacles are both checked, and
             // one bad point does not stop the check of the next.
             l["tutorial"]["path"][1] = {-2, 0, 2.5};
             l["tutorial"]["path"][2] = {0.2, 0, 4.5};
         },
         {"tutorial.path[1]: expected a point outside fruits[0]'s footprint (radius 0.99), found 0.5 from "
          "its "
          "centre",
          "tutorial.path[2]: expected a point outside obstacles[0]'s footprint (radius 0.44), found 0.2 from "
          "its "
          "centre"}},
        {"MisspelledArrowKind",
         [](json& l) {
             l["tutorial"] = Tutorial();
             l["tutorial"]["arrows"][0]["type"] = "Straigth";
         },
         {"tutorial.arrows[0].type: expected an arrow kind (Straight, Rotate), found \"Straigth\""}},
        {"ArrowWithoutPositionAndTooLarge",
         [](json& l) {
             l["tutorial"] = Tutorial();
             // Two faults in one arrow give two lines: a missing position does not end the reading
             // of that arrow.
             l["tutorial"]["arrows"][1].erase("position");
             l["tutorial"]["arrows"][1]["scale"] = 6;
         },
         {"tutorial.arrows[1].position: expected three numbers [x, y, z], found nothing",
          "tutorial.arrows[1].scale: expected a number from 0.1 to 5, found 6"}},
        {"NoArrows",
         [](json& l) {
             l["tutorial"] = Tutorial();
             l["tutorial"]["arrows"] = json::array();
         },
         {"tutorial.arrows: expected an array of 1 to 16 arrows, found []"}},
        {"ArrowWithoutTheVolumeThatRevealsTheNext",
         [](json& l) {
             l["tutorial"] = Tutorial();
             l["tutorial"]["arrows"][0].erase("trigger");
         },
         {"tutorial.arrows[0].trigger: expected the volume that reveals the next arrow, an object with "
          "position and size, found nothing"}},
        {"LastArrowWithAVolume",
         [](json& l) {
             l["tutorial"] = Tutorial();
             // The volume is copied from the first arrow, where it is valid, so its place in the
             // list is all that is wrong with it.
             l["tutorial"]["arrows"][1]["trigger"] = l["tutorial"]["arrows"][0]["trigger"];
         },
         {"tutorial.arrows[1].trigger: expected no volume on the last arrow (no arrow follows it), found an "
          "object"}},
        {"FlatVolume",
         [](json& l) {
             l["tutorial"] = Tutorial();
             // A size with no height is refused by the component: index 1 is below the smallest
             // allowed side, 0.1.
             l["tutorial"]["arrows"][0]["trigger"]["size"] = {2, 0, 1};
         },
         {"tutorial.arrows[0].trigger.size[1]: expected a number from 0.1 to 100, found 0"}},
        {"VolumeOutsideTheBounds",
         [](json& l) {
             l["tutorial"] = Tutorial();
             // The volume is 2 wide and 1 deep, so centred on (6, -1) it covers x 5 to 7 and z
             // -1.5 to -0.5, all beyond xMax 4. The rule asks for an overlap, so a volume partly
             // outside would pass.
             l["tutorial"]["arrows"][0]["trigger"]["position"] = {6, 0, -1};
         },
         {"tutorial.arrows[0].trigger: expected a volume overlapping player.bounds (x -4 to 4, z -6 to 6), "
          "found x 5 to 7, z -1.5 to -0.5"}},
        {"VolumeAboveTheCharacter",
         [](json& l) {
             l["tutorial"] = Tutorial();
             // One unit high and centred on y 2, it covers 1.5 to 2.5 and never meets the
             // character at y 0, so the next arrow would stay hidden.
             l["tutorial"]["arrows"][0]["trigger"]["position"] = {0, 2, -1};
         },
         {"tutorial.arrows[0].trigger: expected a volume reaching the character's height (y 0), found y 1.5 "
          "to 2.5"}},
        // Longer arrays are refused whole, their entries unread.
        {"TooManyFruits",
         [](json& l) {
             l["fruits"] = json::array();
             // The <= makes 257 entries, one over the limit. Each has an unknown kind and no
             // position, so if the entries were read there would be many more lines than the
             // single one expected.
             for (size_t i = 0; i <= kMaxLevelElements; ++i) l["fruits"].push_back({{"type", "Nothing"}});
         },
         {"fruits: expected an array of at most 256 entries, found an array of 257 items"}},
        {"TooManyObstacles",
         [](json& l) {
             l["obstacles"] = json::array();
             for (size_t i = 0; i <= kMaxLevelElements; ++i) l["obstacles"].push_back(1);
         },
         {"obstacles: expected an array of at most 256 entries, found an array of 257 items"}},
        {"TooManyFireworks",
         [](json& l) {
             l["fireworks"] = json::array();
             // These entries are well formed, unlike the fruits and obstacles above: the count
             // alone is enough to refuse the array.
             for (size_t i = 0; i <= kMaxLevelElements; ++i)
                 l["fireworks"].push_back({{"position", {0, 0, 0}}, {"rotation", {0, 0, 0}}});
         },
         {"fireworks: expected an array of at most 256 entries, found an array of 257 items"}},
        // Another version is reported alone: its other fields may mean other things.
        {"WrongFormatVersion",
         [](json& l) {
             l["format"] = 2;
             // An unknown field that would earn its own line in format 1; its absence from the
             // expected lines shows that reading stops at the version.
             l["camra"] = 1;
         },
         {"format: expected 1 (the format this build reads), found 2"}},
        {"MissingFormat",
         [](json& l) { l.erase("format"); },
         {"format: expected 1 (the format this build reads), found nothing"}},
        {"EveryProblemOfTheFileListed",
         [](json& l) {
             l.erase("id");
             l["fruits"][0]["type"] = "Ornage";
             l["camera"]["fov"] = 200;
             // This move puts the lemon 2 from the orange, too close, but no overlap is expected
             // in the lines while fruits[0] has no valid kind. The lines come in the reader's
             // order, id before camera and fruits, although dump() writes the keys alphabetically.
             l["fruits"][1]["position"] = {0, 0, 2};
         },
         {"id: expected an integer >= 0, found nothing",
          "camera.fov: expected a number from 10 to 120, found 200",
          std::string("fruits[0].type: expected ") + kFruitKinds + ", found \"Ornage\""}},
    };
}

class BadLevelTest : public ::testing::TestWithParam<BadLevel> {};

// Compares the whole list, so an extra, missing or reordered line fails. The edited document goes
// through dump() and is parsed again, which means the reader sees text just as it would from a
// file.
TEST_P(BadLevelTest, IsRefusedWithItsLines) {
    json level = BaseLevel();
    GetParam().edit(level);
    std::vector<std::string> expected;
    for (const std::string& line : GetParam().lines) expected.push_back(std::string(kFile) + ": " + line);
    EXPECT_EQ(Parse(level.dump()), expected);
}

INSTANTIATE_TEST_SUITE_P(EveryRule, BadLevelTest, ::testing::ValuesIn(BadLevels()),
                         [](const auto& info) { return std::string(info.param.name); });

// What a JSON document cannot say: checked on the text itself.
TEST(LevelFileTest, TextThatIsNotAValidDocumentIsRefusedWithItsPlace) {
    const std::string base = BaseLevel().dump(2);
    // Edits the text, since a json object can hold neither a repeated key nor 1e999 nor a missing
    // comma. If the searched text is gone from the base level, the expectation names it and
    // replace() then throws, so no case runs on unedited text.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = base;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // JSON has no infinity: a number too large for a double is refused where it stands.
        {replaced("\"fov\": 55", "\"fov\": 1e999"),
         {"camera.fov: expected a finite number, found 1e999 (line 3, column 12)"}},
        {replaced("\"fov\": 55", "\"fov\": -1e999"),
         {"camera.fov: expected a finite number, found -1e999 (line 3, column 12)"}},
        {replaced("\"format\": 1,", "\"format\": 1"),
         {"line 16, column 10: expected valid JSON, found syntax error while parsing object - unexpected "
          "string literal; expected '}'"}},
        {replaced("\"id\": 3", "\"id\": 3, \"id\": 4"),
         {"id: expected each field once, found it more than once"}},
        {replaced("\"name\": \"Base\"", "\"name\": NaN"),
         {"line 43, column 11: expected valid JSON, found syntax error while parsing value - invalid "
          "literal; "
          "last read: '\"name\": N'"}},
        {"",
         {"line 1, column 0: expected valid JSON, found syntax error while parsing value - unexpected end "
          "of input; expected '[', '{', or a literal"}},
        {"[1, 2]", {"top level: expected an object of level fields, found [1, 2]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> expected;
        for (const std::string& line : c.lines) expected.push_back(std::string(kFile) + ": " + line);
        EXPECT_EQ(Parse(c.text), expected);
    }
}

TEST(LevelFileTest, DeepNestingIsRefusedWithoutReadingOn) {
    // A megabyte of brackets must cost neither time nor stack.
    const std::string text = "{\"format\": 1, \"camera\": " + std::string(1 << 20, '[');
    std::string path = "camera";
    // The top object is level 1 and camera's array level 2, so camera followed by 30 indices is
    // level 32, the deepest allowed. One index more is the first array refused. The brackets are
    // never closed, yet no syntax error is expected, because reading ends there.
    for (int i = 0; i < 31; ++i) path += "[0]";
    EXPECT_EQ(Parse(text), std::vector<std::string>{std::string(kFile) + ": " + path +
                                                    ": expected at most 32 levels of nesting, found deeper"});
}

TEST(LevelFileTest, ProblemsBeyondTheLimitAreCountedInOneLine) {
    json level = BaseLevel();
    level["fruits"] = json::array();
    // 130 fruits, well under the 256 allowed, so the array is read; each unknown kind gives one
    // problem. The first 100 are listed and the other 30 go into the closing line.
    for (int i = 0; i < kMaxProblemsPerFile + 30; ++i)
        level["fruits"].push_back({{"type", "Nothing"}, {"position", {0, 0, 0}}});
    const std::vector<std::string> errors = Parse(level.dump());
    ASSERT_EQ(errors.size(), static_cast<size_t>(kMaxProblemsPerFile) + 1);
    // rfind with position 0 finds the text only at the very start, so this is a test for a prefix
    // that leaves out the long list of kinds.
    EXPECT_EQ(errors.front().rfind(std::string(kFile) + ": fruits[0].type: expected a fruit kind", 0), 0u);
    EXPECT_EQ(errors.back(),
              std::string(kFile) + ": more: expected at most 100 problems listed, found at least 30 more");
}

TEST(LevelFileTest, AsManyFruitsAsALevelMayHoldLoad) {
    // 16 x 16 kiwis 2 apart (footprint radius 0.58), clear of the start.
    json level = BaseLevel();
    level["obstacles"] = json::array();
    level["fruits"] = json::array();
    // The bounds are widened to take the grid: its centres run over x -15 to 15 and z 2 to 32, and
    // with the radius it reaches 15.58 and 32.58.
    level["player"]["bounds"] = {-20, 20, 0, 0, -6, 40};
    // The remainder gives the column and the quotient the row: i = 17 lands at x -13, z 4.
    // Neighbours are 2 apart where two radii need 1.16, so nothing overlaps.
    for (int i = 0; i < 256; ++i)
        level["fruits"].push_back(
            {{"type", "Kiwi"}, {"position", {-15 + 2 * (i % 16), 0, 2 + 2 * (i / 16)}}});
    LevelData data;
    EXPECT_EQ(Parse(level.dump(), &data), std::vector<std::string>{});
    EXPECT_EQ(data.fruits.size(), kMaxLevelElements);
}

TEST(LevelFileTest, ManyStackedFruitsAreCheckedWithoutListingEveryPair) {
    // Every pair of as many fruits as a level may hold at one spot overlaps; the listing stops at the
    // limit.
    json level = BaseLevel();
    level["obstacles"] = json::array();
    level["fruits"] = json::array();
    // 256 fruits on one spot make 256 * 255 / 2 = 32640 overlapping pairs, while the list must
    // stay at 100 lines and a closing one.
    for (size_t i = 0; i < kMaxLevelElements; ++i)
        level["fruits"].push_back({{"type", "Kiwi"}, {"position", {0, 0, 2}}});
    const std::vector<std::string> errors = Parse(level.dump());
    ASSERT_EQ(errors.size(), static_cast<size_t>(kMaxProblemsPerFile) + 1);
    EXPECT_EQ(errors.front(),
              std::string(kFile) +
                  ": fruits[1].position: expected at least 1.16 from fruits[0] (their footprints' "
                  "radii added), found 0");
}

TEST(LevelFootprintTest, ScalesWithThePlacementAndTurnsWithItsYaw) {
    // The orange's circle is centred on its position, so the turn leaves it at (1, 2) and only the
    // scale shows, doubling the radius.
    const FloorCircle orange = PlaceFootprint(FruitFootprint(FruitType::Orange), {1, 0, 2}, {0, 90, 0}, 2.0f);
    EXPECT_FLOAT_EQ(orange.x, 1.0f);
    EXPECT_FLOAT_EQ(orange.z, 2.0f);
    EXPECT_FLOAT_EQ(orange.radius, 2.0f * FruitFootprint(FruitType::Orange).radius);
    // The flame points along local +z: turned by 90 degrees it points along +x.
    const Footprint flame = ObstacleFootprint(ObstacleType::Flamethrower);
    const FloorCircle turned = PlaceFootprint(flame, {0, 0, 0}, {0, 90, 0}, 1.0f);
    EXPECT_NEAR(turned.x, flame.forward, 1e-5f);
    EXPECT_NEAR(turned.z, 0.0f, 1e-5f);
    // Clearance is the gap between the two edges: centres at (0, 0) and (3, 4) are 5 apart, less
    // the radii 1 and 1.5 leaves 2.5.
    EXPECT_FLOAT_EQ(Clearance({0, 0, 1}, {3, 4, 1.5f}), 2.5f);
}

// A scratch folder of level files.
class LevelSetTest : public ::testing::Test {
  protected:
    // The folder is named after the running test, so tests run side by side do not share one. It
    // is emptied first because a run that was cut short may have left files that would count as
    // levels.
    LevelSetTest() {
        dir = fs::temp_directory_path() / (std::string("pulpline_levels_") +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~LevelSetTest() override { fs::remove_all(dir); }

    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // Load reads it. Writing a name again replaces the earlier content.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    // The levels differ in their ids alone; the set does not mind that everything else is the
    // same.
    void WriteLevel(const std::string& name, int id) {
        json level = BaseLevel();
        level["id"] = id;
        Write(name, level.dump());
    }
    std::string At(const std::string& name) const { return (dir / name).string(); }
    // Loads the scratch folder and returns the problem lines. Besides the agreement of result and
    // lines, it checks that a refused set hands back no levels at all, not even those that were
    // valid.
    std::vector<std::string> Load(std::vector<LevelData>* levels = nullptr) {
        std::vector<LevelData> scratch;
        std::vector<std::string> errors;
        std::vector<LevelData>& out = levels ? *levels : scratch;
        const bool ok = LoadLevelSet(dir, out, errors);
        EXPECT_EQ(ok, errors.empty());
        if (!ok) {
            EXPECT_TRUE(out.empty());
        }
        return errors;
    }

    fs::path dir;
};

TEST_F(LevelSetTest, LevelsArePlayedInIdOrderWhateverTheirNamesAndOtherFilesAreIgnored) {
    WriteLevel("b.json", 0);
    WriteLevel("a.json", 2);
    WriteLevel("c.json", 1);
    Write("notes.txt", "not a level");
    // Not valid JSON, so it would bring a problem line if the name were matched loosely instead of
    // by its ending.
    Write("a.json~", "{");
    fs::create_directories(dir / "old.json");  // a folder, whatever its name
    std::vector<LevelData> levels;
    ASSERT_EQ(Load(&levels), std::vector<std::string>{});
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].file, At("b.json"));
    EXPECT_EQ(levels[1].file, At("c.json"));
    EXPECT_EQ(levels[2].file, At("a.json"));
    // A level's index in the loaded list equals its id, which is why gaps and duplicates cannot be
    // let through.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(levels[i].id, i);
}

TEST_F(LevelSetTest, AGapInTheIdsRefusesTheSet) {
    WriteLevel("a.json", 0);
    // Two files allow the ids 0 and 1. The 2 breaks this twice: its own file is out of range, and
    // the folder gets a line for the id 1 that nobody has.
    WriteLevel("b.json", 2);
    EXPECT_EQ(Load(),
              (std::vector<std::string>{
                  At("b.json") + ": id: expected an id from 0 to 1 (one per level file of the set), found 2",
                  dir.string() + ": ids: expected every id from 0 to 1 once, found no level with id 1"}));
}

TEST_F(LevelSetTest, ADuplicateIdRefusesTheSet) {
    WriteLevel("a.json", 0);
    // The second file by name gets the blame and the first is quoted as the holder. With three
    // files the ids should be 0 to 2, so the repeat also leaves 2 missing.
    WriteLevel("b.json", 0);
    WriteLevel("c.json", 1);
    EXPECT_EQ(Load(),
              (std::vector<std::string>{
                  At("b.json") + ": id: expected an id no other level of the set has, found 0, as in " +
                      At("a.json"),
                  dir.string() + ": ids: expected every id from 0 to 2 once, found no level with id 2"}));
}

TEST_F(LevelSetTest, OneBadFileRefusesTheSetAndTheOthersAreStillChecked) {
    WriteLevel("a.json", 0);
    Write("b.json", "{");
    json bad = BaseLevel();
    // The right id for the third file of the set, so the light is the one fault here. Its line
    // appearing after b.json's shows that a file that cannot be parsed does not end the check.
    bad["id"] = 2;
    bad["light"] = 9;
    Write("c.json", bad.dump());
    // b.json's id is unknown, so no id is called missing.
    EXPECT_EQ(Load(),
              (std::vector<std::string>{
                  At("b.json") + ": line 1, column 1: expected valid JSON, found syntax error while "
                                 "parsing object key - unexpected end of input; expected string literal",
                  At("c.json") + ": light: expected a number from 0.5 to 2, found 9"}));
}

TEST_F(LevelSetTest, AFileLargerThanOneMebibyteIsRefusedUnread) {
    WriteLevel("a.json", 0);
    // Not JSON at all: had it been read, its first character would be reported.
    Write("b.json", std::string(kMaxDataFileBytes + 1, 'x'));
    EXPECT_EQ(Load(),
              (std::vector<std::string>{
                  At("b.json") + ": size: expected at most 1048576 bytes (1 MiB), found 1048577 bytes"}));
    // Exactly the limit is read.
    json level = BaseLevel();
    level["id"] = 1;
    std::string text = level.dump();
    // Blanks after the closing brace are valid JSON, so the text is brought to exactly 1048576
    // bytes without changing what it says.
    text.resize(kMaxDataFileBytes, ' ');
    Write("b.json", text);
    EXPECT_EQ(Load(), std::vector<std::string>{});
}

TEST_F(LevelSetTest, OnlyRegularFilesAreOpened) {
    WriteLevel("a.json", 0);
    // A pipe named like a level would block a plain open until someone writes to it.
    ASSERT_EQ(::mkfifo((dir / "b.json").c_str(), 0600), 0);
    // A link whose target does not exist: it is listed in the folder but cannot be opened, and the
    // line carries the system's own wording for that.
    fs::create_symlink(dir / "missing.json", dir / "c.json");
    EXPECT_EQ(Load(),
              (std::vector<std::string>{
                  At("b.json") + ": file: expected a regular file, found a special file",
                  At("c.json") + ": file: expected a readable file, found No such file or directory"}));
}

TEST_F(LevelSetTest, AnEmptyOrMissingFolderIsRefused) {
    // The folder is not empty on disk, but it holds no *.json file, and that is what counts.
    Write("readme.txt", "");
    EXPECT_EQ(Load(), std::vector<std::string>{
                          dir.string() + ": levels: expected at least one *.json level file, found none"});
    const fs::path file = dir / "readme.txt";
    std::vector<LevelData> levels;
    std::vector<std::string> errors;
    EXPECT_FALSE(LoadLevelSet(file, levels, errors));
    // The same error list is used for both calls and must end up with both lines: LoadLevelSet
    // adds to the list it is given and does not clear it.
    EXPECT_FALSE(LoadLevelSet(dir / "nowhere", levels, errors));
    EXPECT_EQ(errors,
              (std::vector<std::string>{
                  file.string() + ": folder: expected a folder of level files, found a file",
                  (dir / "nowhere").string() + ": folder: expected a folder of level files, found nothing"}));
}

}  // namespace
}  // namespace pulpline
