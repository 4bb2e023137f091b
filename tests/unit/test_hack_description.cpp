// The installed descriptions against the option table: XScreenSaver's hack description
// (packaging/vellumora.xml) offers every look option with the table's range and nothing the
// parser would refuse, and the manual page names every option.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "core/prefs.h"
#include "core/prefs_overrides.h"
#include "core/renderer_kind.h"
#include "core/setting_limits.h"

namespace {

std::string readText(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// One element of the hack description, with its attributes.
struct Element {
    std::string tag;
    std::map<std::string, std::string> attributes;
};

std::vector<Element> elements(const std::string& xml) {
    std::vector<Element> out;
    const std::regex tag(R"(<([a-zA-Z_-]+)((?:\s+[a-zA-Z_-]+="[^"]*")*)\s*/?>)");
    const std::regex attribute(R"(([a-zA-Z_-]+)="([^"]*)\")");
    for (std::sregex_iterator t(xml.begin(), xml.end(), tag), end; t != end; ++t) {
        Element e{(*t)[1], {}};
        const std::string attrs = (*t)[2];
        for (std::sregex_iterator a(attrs.begin(), attrs.end(), attribute); a != end; ++a)
            e.attributes[(*a)[1]] = (*a)[2];
        out.push_back(std::move(e));
    }
    return out;
}

const std::vector<Element>& hackDescription() {
    static const std::vector<Element> parsed =
        elements(readText(std::string(VELLUMORA_SOURCE_DIR) + "/packaging/vellumora.xml"));
    return parsed;
}

// How the description uses an option: "--count %" in a number's arg, "--trails" in a switch,
// "--scale 0.5" (a value of its own) in one choice of a select.
struct Use {
    const Element* element;
    bool takesValue;
    std::string value;
};

std::string optionName(const std::string& arg, bool& takesValue, std::string& value) {
    std::istringstream is(arg);
    std::string name;
    is >> name >> value;
    takesValue = value == "%";
    return name.rfind("--", 0) == 0 ? name.substr(2) : "";
}

std::multimap<std::string, Use> uses() {
    std::multimap<std::string, Use> out;
    for (const Element& e : hackDescription())
        for (const char* key : {"arg", "arg-set", "arg-unset"}) {
            auto it = e.attributes.find(key);
            if (it == e.attributes.end() || e.tag == "command") continue;
            bool takesValue = false;
            std::string value;
            const std::string name = optionName(it->second, takesValue, value);
            out.insert({name, Use{&e, takesValue, value}});
        }
    return out;
}

// What a host or the user's own shell says, not a look to pick in the settings program:
// XScreenSaver gives --root itself (in the command element), the rest are for a shell. The
// title is picked by its "off" spelling, --no-intro; --intro is the default's.
bool offeredInSettings(const OptionSpec& o) {
    switch (o.field) {
    case OptionField::Help:
    case OptionField::Version:
    case OptionField::Window:
    case OptionField::FullScreen:
    case OptionField::DataDir:
    case OptionField::Root:
    case OptionField::WindowId:
    case OptionField::Intro:
    case OptionField::Verbose:
    // Ways of running of their own, not looks for a host's settings.
    case OptionField::Wayland:
    case OptionField::X11:
    case OptionField::Saver:
    case OptionField::Wallpaper:
        return false;
    default:
        return true;
    }
}

std::vector<int> rows() {
    std::vector<int> out(optionCount());
    for (int i = 0; i < optionCount(); ++i)
        out[i] = i;
    return out;
}

std::string rowName(const ::testing::TestParamInfo<int>& info) {
    std::string name = optionTable()[info.param].name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

double number(const Element& e, const char* key) {
    auto it = e.attributes.find(key);
    EXPECT_NE(it, e.attributes.end()) << e.tag << " has no " << key;
    return it == e.attributes.end() ? -1 : std::atof(it->second.c_str());
}

bool whole(double v) {
    return v == static_cast<long>(v);
}

} // namespace

TEST(HackDescription, IsTheProgramsAndStartsItOnTheRootWindow) {
    const auto& all = hackDescription();
    ASSERT_FALSE(all.empty()) << "packaging/vellumora.xml is missing or empty";
    auto saver = std::find_if(all.begin(), all.end(),
                              [](const Element& e) { return e.tag == "screensaver"; });
    ASSERT_NE(saver, all.end());
    EXPECT_EQ(saver->attributes.at("name"), "vellumora");
    EXPECT_EQ(saver->attributes.at("_label"), "Vellumora");
    auto command =
        std::find_if(all.begin(), all.end(), [](const Element& e) { return e.tag == "command"; });
    ASSERT_NE(command, all.end());
    EXPECT_EQ(command->attributes.at("arg"), "--root");
}

// XScreenSaver's checkbox with only an "unset" argument is on by default and passes the
// argument when it is cleared.
TEST(HackDescription, TheTitleIsACheckboxOnByDefault) {
    const auto& all = hackDescription();
    auto title = std::find_if(all.begin(), all.end(), [](const Element& e) {
        auto it = e.attributes.find("_label");
        return it != e.attributes.end() && it->second == "Start with the title";
    });
    ASSERT_NE(title, all.end()) << "no \"Start with the title\"";
    EXPECT_EQ(title->tag, "boolean");
    EXPECT_EQ(title->attributes.count("arg-set"), 0u);
    ASSERT_EQ(title->attributes.count("arg-unset"), 1u);
    EXPECT_EQ(title->attributes.at("arg-unset"), "--no-intro");
}

TEST(HackDescription, NamesOnlyOptionsTheProgramTakes) {
    for (const auto& [name, use] : uses()) {
        const OptionSpec* o = findOption(name.c_str());
        ASSERT_NE(o, nullptr) << "the description passes --" << name << ", which is refused";
        if (o->arg == OptionArg::Scale) {
            // A choice of fixed scales, each within the table's range.
            EXPECT_EQ(use.element->tag, "option") << "--" << name;
            const double v = std::atof(use.value.c_str());
            EXPECT_GE(v, o->min) << use.value;
            EXPECT_LE(v, o->max) << use.value;
        } else {
            EXPECT_EQ(use.takesValue, o->arg != OptionArg::None) << "--" << name;
        }
        EXPECT_TRUE(offeredInSettings(*o)) << "--" << name << " is not a look to pick";
    }
}

class HackDescriptionRow : public ::testing::TestWithParam<int> {};

TEST_P(HackDescriptionRow, OffersTheLookWithTheTablesRange) {
    const OptionSpec& o = optionTable()[GetParam()];
    const auto all = uses();
    const auto count = all.count(o.name);
    if (!offeredInSettings(o)) {
        EXPECT_EQ(count, 0u) << "--" << o.name;
        return;
    }
    if (o.arg == OptionArg::Scale) {
        // The render scale: a select whose first choice passes nothing (the program's own
        // choice, auto where drawing is in software) and whose others pass fixed scales.
        auto scale =
            std::find_if(hackDescription().begin(), hackDescription().end(), [](const Element& e) {
                return e.tag == "select" && e.attributes.count("id") &&
                       e.attributes.at("id") == "scale";
            });
        ASSERT_NE(scale, hackDescription().end());
        const auto first = std::next(scale);
        ASSERT_NE(first, hackDescription().end());
        EXPECT_EQ(first->tag, "option");
        EXPECT_EQ(first->attributes.count("arg-set"), 0u) << "the default passes no scale";
        EXPECT_GE(count, 2u) << "--" << o.name;
        return;
    }
    ASSERT_EQ(count, 1u) << "--" << o.name << " should appear once in the description";
    const Use use = all.find(o.name)->second;
    if (o.arg == OptionArg::None) {
        EXPECT_TRUE(use.element->tag == "boolean" || use.element->tag == "option")
            << "--" << o.name << " in a " << use.element->tag;
        return;
    }
    // A folder is picked with the settings program's file chooser.
    if (o.arg == OptionArg::Dir) {
        EXPECT_EQ(use.element->tag, "file") << "--" << o.name;
        return;
    }
    ASSERT_EQ(use.element->tag, "number") << "--" << o.name;
    const double low = number(*use.element, "low"), high = number(*use.element, "high");
    const double def = number(*use.element, "default");
    EXPECT_DOUBLE_EQ(low, o.min) << "--" << o.name;
    if (o.arg == OptionArg::Cores) {
        // A slider over the cores a desktop has, whose default passes nothing (the program's
        // own 1.5); a machine with fewer cores takes what it has.
        EXPECT_DOUBLE_EQ(high, 4) << "--" << o.name;
        EXPECT_DOUBLE_EQ(def, 1.5) << "--" << o.name;
        EXPECT_EQ(use.element->attributes.at("type"), "slider");
        Options defaults;
        EXPECT_DOUBLE_EQ(chooseRenderScale(defaults, RendererKind::Software, 64).budget, def);
        return;
    }
    EXPECT_DOUBLE_EQ(high, o.max) << "--" << o.name;
    EXPECT_GE(def, low) << "--" << o.name;
    EXPECT_LE(def, high) << "--" << o.name;
    if (o.arg == OptionArg::Int) {
        EXPECT_TRUE(whole(low) && whole(high) && whole(def)) << "--" << o.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Options, HackDescriptionRow, ::testing::ValuesIn(rows()), rowName);

// Each slider of the description spans the setting's own limits and opens at the record's
// default, so the settings program offers exactly what the keys and dialogs allow.
TEST(HackDescription, SlidersSpanTheSettingsLimitsFromTheRecordsDefault) {
    struct Slider {
        const char* id;
        double low, high;
        const char* member; // the record's member whose default the slider opens at
    };
    const Slider sliders[] = {
        {"count", static_cast<double>(limits::imageCount.lo),
         static_cast<double>(limits::imageCount.hi), "imageCount"},
        {"speed", limits::mainSpeed.lo, limits::mainSpeed.hi, "mainSpeed"},
        {"letterbox", static_cast<double>(limits::letterbox.lo),
         static_cast<double>(limits::letterbox.hi), "letterbox"},
    };
    for (const Slider& want : sliders) {
        auto e =
            std::find_if(hackDescription().begin(), hackDescription().end(), [&](const Element& x) {
                return x.tag == "number" && x.attributes.count("id") &&
                       x.attributes.at("id") == want.id;
            });
        ASSERT_NE(e, hackDescription().end()) << want.id;
        EXPECT_DOUBLE_EQ(number(*e, "low"), want.low) << want.id;
        EXPECT_DOUBLE_EQ(number(*e, "high"), want.high) << want.id;
        const PrefsMember* m = nullptr;
        for (int i = 0; i < prefsMemberCount; ++i)
            if (std::string(prefsMembers[i].name) == want.member) m = &prefsMembers[i];
        ASSERT_NE(m, nullptr) << want.member;
        EXPECT_DOUBLE_EQ(number(*e, "default"), static_cast<float>(m->defaultValue)) << want.id;
    }
    // The frame cap's spin button: the option's own range.
    auto fps =
        std::find_if(hackDescription().begin(), hackDescription().end(), [](const Element& x) {
            return x.attributes.count("id") && x.attributes.at("id") == "maxfps";
        });
    ASSERT_NE(fps, hackDescription().end());
    EXPECT_DOUBLE_EQ(number(*fps, "low"), limits::maxFps.lo);
    EXPECT_DOUBLE_EQ(number(*fps, "high"), limits::maxFps.hi);
    // Each fixed scale the description offers is one the picture can be drawn at.
    for (const auto& [name, use] : uses()) {
        if (name != "scale") continue;
        const double v = std::atof(use.value.c_str());
        EXPECT_GE(v, limits::renderScale.lo) << use.value;
        EXPECT_LE(v, limits::renderScale.hi) << use.value;
    }
}

// The manual page writes each dash as "\-".
class ManualPageRow : public ::testing::TestWithParam<int> {};

TEST_P(ManualPageRow, ListsTheOption) {
    static const std::string page = [] {
        std::string text = readText(std::string(VELLUMORA_SOURCE_DIR) + "/packaging/vellumora.6");
        std::string plain;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '-') continue;
            plain += text[i];
        }
        return plain;
    }();
    ASSERT_FALSE(page.empty());
    const OptionSpec& o = optionTable()[GetParam()];
    // An option's own entry is a tag line that names it (".BR -h , --help").
    const std::regex entry("\\n\\.(B|BR|BI) [^\\n]*--" + std::string(o.name) + "([^-a-z]|\\n)");
    EXPECT_TRUE(std::regex_search(page, entry)) << "--" << o.name;
}

INSTANTIATE_TEST_SUITE_P(Options, ManualPageRow, ::testing::ValuesIn(rows()), rowName);

// XScreenSaver's settings program starts the hack with the command's own arguments, then the
// argument of each control away from its default; a control left at its default passes
// nothing. Each control's command line, at its default and away from it, run hosted over a
// saved look that differs from every default: the run's setting is the one the control shows.
TEST(HackDescription, EachControlDoesWhatItShowsWhateverTheSavedLook) {
    Prefs saved{};
    saved.applyDefaults();
    saved.imageCount = 12;
    saved.mainSpeed = 2.5f;
    saved.letterbox = 3;
    saved.userMode = 1;
    saved.fpsClock = 1;
    struct Shown {
        const char* id;
        double (*read)(const Options&, const Prefs&);
    };
    const Shown shown[] = {
        {"count", [](const Options&, const Prefs& p) { return double(p.imageCount); }},
        {"speed", [](const Options&, const Prefs& p) { return double(p.mainSpeed); }},
        {"letterbox", [](const Options&, const Prefs& p) { return double(p.letterbox); }},
        {"maxfps", [](const Options& o, const Prefs&) { return double(effectiveMaxFps(o)); }},
        {"usermode", [](const Options&, const Prefs& p) { return double(p.userMode); }},
        {"showfps", [](const Options&, const Prefs& p) { return double(p.fpsClock); }},
    };
    const auto& all = hackDescription();
    auto command =
        std::find_if(all.begin(), all.end(), [](const Element& e) { return e.tag == "command"; });
    ASSERT_NE(command, all.end());
    // The run of one command line: its options, and the saved look under their overrides.
    auto run = [&](const std::string& controlArg, Options& o, Prefs& p) {
        std::vector<std::string> words = {"vellumora"};
        std::istringstream split(command->attributes.at("arg") + " " + controlArg);
        for (std::string w; split >> w;)
            words.push_back(w);
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(&w[0]);
        argv.push_back(nullptr);
        std::string error;
        ASSERT_EQ(parseOptions(static_cast<int>(words.size()), argv.data(), nullptr, o, error),
                  ParseRun)
            << error;
        PrefsOverrides overrides;
        setOverrides(o, overrides);
        p = saved;
        overrides.apply(p);
    };
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.id);
        auto control = std::find_if(all.begin(), all.end(), [&](const Element& e) {
            return e.attributes.count("id") && e.attributes.at("id") == s.id;
        });
        ASSERT_NE(control, all.end());
        double atDefault = 0, away = 1;
        std::string awayArg;
        if (control->tag == "number") {
            atDefault = number(*control, "default");
            away = number(*control, "low") != atDefault ? number(*control, "low")
                                                        : number(*control, "high");
            awayArg = control->attributes.at("arg");
            std::ostringstream value;
            value << away;
            awayArg.replace(awayArg.find('%'), 1, value.str());
        } else {
            ASSERT_EQ(control->tag, "boolean");
            ASSERT_EQ(control->attributes.count("arg-set"), 1u) << "off by default";
            awayArg = control->attributes.at("arg-set");
        }
        Options o;
        Prefs p;
        run("", o, p);
        EXPECT_NEAR(s.read(o, p), atDefault, 1e-6) << "left at its default";
        Options o2;
        run(awayArg, o2, p);
        EXPECT_NEAR(s.read(o2, p), away, 1e-6) << awayArg;
    }
}
