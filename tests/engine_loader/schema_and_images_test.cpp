// The JSON Schema shipped for editors, and the pixel sizes read from image
// headers.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "loader_fixture.h"

using namespace loader_test;

namespace {

// Both read and, in update mode, written by the test below, so the asset folder must be writable
// for an update.
const std::string kSchemaFile = ESCAPE_ASSET_DIR "/scene.schema.json";

// The shipped schema is the loader's own (scene_schema) as far as the engine
// goes; only the scripts' part may come from the game's script types.
// ESCAPE_UPDATE_SCHEMA=1 rewrites the file from the loader's tables.
TEST(SceneSchema, ShippedFileMatchesTheLoader) {
    eng::ScriptRegistry empty;
    nlohmann::ordered_json generated = eng::scene_schema(empty);
    // Only the exact value "1" switches the update on. The null test comes first because a
    // std::string can't be built from an unset variable.
    if (const char* update = std::getenv("ESCAPE_UPDATE_SCHEMA"); update && std::string(update) == "1") {
        // The temporary stream closes at the end of the statement, so the read below sees the
        // complete new file. Its script part comes from the empty registry and lists no game
        // scripts.
        std::ofstream(kSchemaFile) << generated.dump(2) << "\n";
    }
    std::ifstream f(kSchemaFile);
    ASSERT_TRUE(f.good()) << kSchemaFile;
    // With exceptions turned off, bad JSON gives a discarded value, which the next line reports
    // together with the file's name.
    nlohmann::ordered_json shipped = nlohmann::ordered_json::parse(f, nullptr, false);
    ASSERT_FALSE(shipped.is_discarded()) << kSchemaFile << " is not JSON";
    ASSERT_TRUE(shipped.contains("$defs") && shipped["$defs"].contains("script"));
    // Makes the script parts equal, so that only differences elsewhere count. The check above must
    // come first, because operator[] would quietly add a missing member.
    shipped["$defs"]["script"] = generated["$defs"]["script"];
    // ordered_json keeps members in sequence and compares them that way, so a changed member order
    // fails as well.
    EXPECT_EQ(shipped, generated) << kSchemaFile
                                  << " is out of step with the loader: run test_engine_loader with "
                                     "ESCAPE_UPDATE_SCHEMA=1 --gtest_filter=SceneSchema.*";
}

TEST(SceneSchema, ScriptFieldsFromTheRegistry) {
    eng::ScriptRegistry registry;
    register_test_scripts(registry);
    nlohmann::ordered_json s = eng::scene_schema(registry)["$defs"]["script"];
    EXPECT_EQ(s["required"], nlohmann::ordered_json::array({"type"}));
    // Arrays compare in order, so Probe_script must come first; allOf[0] below relies on the same
    // order.
    EXPECT_EQ(s["properties"]["type"]["enum"],
              nlohmann::ordered_json::array({"Probe_script", "Other_script"}));
    ASSERT_EQ(s["allOf"].size(), 2u);
    const nlohmann::ordered_json& probe = s["allOf"][0];
    EXPECT_EQ(probe["if"]["properties"]["type"]["const"], "Probe_script");
    const nlohmann::ordered_json& fields = probe["then"]["properties"];
    EXPECT_EQ(probe["then"]["additionalProperties"], false);
    EXPECT_EQ(fields["count"]["type"], "integer");
    EXPECT_EQ(fields["flag"]["type"], "boolean");
    EXPECT_EQ(fields["label"]["type"], "string");
    EXPECT_EQ(fields["v3"]["$ref"], "#/$defs/vec3");
    EXPECT_EQ(fields["tint"]["$ref"], "#/$defs/colour");
    EXPECT_EQ(fields["weather"]["enum"], nlohmann::ordered_json::array({"Clear", "Thunder1", "Thunder2"}));
    EXPECT_TRUE(fields["target"].contains("anyOf"));
    EXPECT_EQ(fields["numbers"]["type"], "array");
    // With additionalProperties false, the "then" branch accepts only members it lists itself. It
    // must therefore repeat "type", or each script entry would be refused for naming its type.
    EXPECT_TRUE(fields.contains("type"));
}

// Every member the loader accepts is in the schema and the reverse: a good
// file's members all appear in it.
TEST(SceneSchema, DescribesTheMembersOfAGoodFile) {
    nlohmann::ordered_json schema = eng::scene_schema(eng::ScriptRegistry());
    std::ifstream f(fixture_dir() + "/good_scene.json");
    eng::json scene = eng::json::parse(f);
    const nlohmann::ordered_json& defs = schema["$defs"];
    // A std::function because the lambda calls itself for children. The ASSERT inside returns from
    // the current call only, so the other objects are still checked.
    std::function<void(const eng::json&)> check_object = [&](const eng::json& o) {
        for (auto it = o.begin(); it != o.end(); ++it) {
            ASSERT_TRUE(defs.at("object").at("properties").contains(it.key())) << it.key();
            const nlohmann::ordered_json& p = defs.at("object").at("properties")[it.key()];
            // Follows only members written as JSON objects and described by a $ref; arrays are
            // checked by name alone.
            if (p.contains("$ref") && it.value().is_object()) {
                // Cuts the 8 characters of "#/$defs/", so "#/$defs/sprite" becomes "sprite".
                std::string def = p["$ref"].get<std::string>().substr(std::string("#/$defs/").size());
                for (auto m = it.value().begin(); m != it.value().end(); ++m)
                    EXPECT_TRUE(defs.at(def).at("properties").contains(m.key())) << def << "." << m.key();
            }
        }
        if (o.contains("children"))
            for (auto& c : o["children"]) check_object(c);
    };
    for (auto it = scene.begin(); it != scene.end(); ++it)
        EXPECT_TRUE(schema["properties"].contains(it.key()));
    for (auto& o : scene["objects"]) check_object(o);
    for (auto& o : scene["templates"]) check_object(o);
}

// The width and height count only when the file is readable; what a refused file leaves in the
// outputs isn't checked.
struct ImageCase {
    const char* file;
    bool readable;
    int width, height;
};

TEST(ImageSize, PngAndSvgHeaders) {
    const ImageCase cases[] = {
        {"door.png", true, 120, 80},        // IHDR
        {"room.svg", true, 1280, 720},      // width="1280px" height="720" win over the viewBox
        {"viewbox.svg", true, 300, 150},    // millimetres: the viewBox gives the size
        {"not_an_image.svg", false, 0, 0},  // no <svg> root element
        {"click.ogg", false, 0, 0},         // neither format
        {"no_such_file.png", false, 0, 0},
    };
    for (const auto& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(eng::read_image_size(fixture_dir() + "/" + c.file, w, h), c.readable) << c.file;
        if (c.readable) {
            EXPECT_EQ(w, c.width) << c.file;
            EXPECT_EQ(h, c.height) << c.file;
        }
    }
}

TEST(ImageSize, TruncatedPngIsRefused) {
    std::string path = ::testing::TempDir() + "truncated_" + std::to_string(::getpid()) + ".png";
    {
        std::ifstream in(fixture_dir() + "/door.png", std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A PNG has an 8-byte signature, then the chunk's 4-byte length and 4-byte type, then
        // width and height of 4 bytes each. Twenty bytes hold the whole width and end just before
        // the height.
        std::ofstream(path, std::ios::binary) << bytes.substr(0, 20);
    }
    int w = 0, h = 0;
    EXPECT_FALSE(eng::read_image_size(path, w, h));
    std::remove(path.c_str());
}

}  // namespace
