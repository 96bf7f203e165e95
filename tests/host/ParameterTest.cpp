// Parameters as the host declares and hands them: the naming rule, menus
// with item names and labels, getters that work on any parameter type, and
// pulses.

#include <gtest/gtest.h>

#include "tests/host/FakeTop.h"
#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

// One name and the answer expected for it from both a numeric and a string declaration.
struct NameCase {
    const char* name;
    const char* parameter;
    OP_ParAppendResult result;
};

class ParameterNameTest : public ::testing::TestWithParam<NameCase> { };

// Declares each name twice, once as given for a toggle and once with "2" added for a string, so
// both kinds meet the rule without the second being refused as taken. The digit never changes the
// verdict: "Active2" stays valid, and the empty name becomes "2", which starts with a digit.
TEST_P(ParameterNameTest, CapitalFirstThenLowerCaseLettersAndDigits)
{
    const NameCase& c = GetParam();
    FakeScript script;
    // Both start as Success, so the refused cases fail if the callback never runs; in the accepted
    // cases the count of declared parameters catches that.
    OP_ParAppendResult numeric = OP_ParAppendResult::Success;
    OP_ParAppendResult text = OP_ParAppendResult::Success;
    script.parameters = [&](OP_ParameterManager* manager) {
        numeric = manager->appendToggle(OP_NumericParameter(c.parameter));
        // sp receives only a character pointer, so the string must stay alive until appendString
        // has returned.
        const std::string other = std::string(c.parameter) + "2";
        OP_StringParameter sp(other.c_str());
        text = manager->appendString(sp);
    };
    auto node = fakeNode(script);
    ASSERT_TRUE(node->create());
    EXPECT_EQ(numeric, c.result);
    EXPECT_EQ(text, c.result);
    // Both declarations succeed or both are refused, so the two lists always share two entries: 2
    // and 0, or 0 and 2.
    const std::size_t declared = c.result == OP_ParAppendResult::Success ? 2 : 0;
    EXPECT_EQ(node->parameters().size(), declared);
    EXPECT_EQ(node->refusedParameters().size(), 2 - declared);
}

// "A" is the shortest valid name. Each refused row breaks the rule in its own way, so a failure
// points at the check that is missing.
INSTANTIATE_TEST_SUITE_P(Names, ParameterNameTest,
    ::testing::Values(NameCase{"CapitalThenLowerCase", "Active", OP_ParAppendResult::Success},
        NameCase{"WithDigits", "Reset2", OP_ParAppendResult::Success},
        NameCase{"OneCapital", "A", OP_ParAppendResult::Success},
        NameCase{"LowerCaseFirst", "active", OP_ParAppendResult::InvalidName},
        NameCase{"WithSpace", "Reset device", OP_ParAppendResult::InvalidName},
        NameCase{"CapitalInside", "ResetDevice", OP_ParAppendResult::InvalidName},
        NameCase{"DigitFirst", "2reset", OP_ParAppendResult::InvalidName},
        NameCase{"Underscore", "Reset_device", OP_ParAppendResult::InvalidName},
        NameCase{"Empty", "", OP_ParAppendResult::InvalidName}),
    CaseName());

TEST(ParameterTest, TakenNameAndWrongComponentCountAreRefused)
{
    FakeScript script;
    std::vector<OP_ParAppendResult> results;
    script.parameters = [&](OP_ParameterManager* manager) {
        // The second Gain has another type and is still refused, so names are unique across types.
        // The sizes 5 and 0 are refused for their count although their names are valid and free.
        results.push_back(manager->appendFloat(OP_NumericParameter("Gain"), 1));
        results.push_back(manager->appendInt(OP_NumericParameter("Gain"), 1));
        results.push_back(manager->appendFloat(OP_NumericParameter("Wide"), 5));
        results.push_back(manager->appendInt(OP_NumericParameter("Narrow"), 0));
    };
    auto node = fakeNode(script);
    ASSERT_TRUE(node->create());
    EXPECT_EQ(results,
        (std::vector<OP_ParAppendResult>{OP_ParAppendResult::Success,
            OP_ParAppendResult::InvalidName, OP_ParAppendResult::InvalidSize,
            OP_ParAppendResult::InvalidSize}));
    // Only the first Gain remains: a refused declaration leaves no parameter behind.
    EXPECT_EQ(node->parameters().size(), 1U);
}

// What one execute read through every getter.
struct Read {
    // Starts at -1 so that a value never read differs from the 0 that a missing parameter gives.
    double asDouble = -1;
    int32_t asInt = -1;
    std::string asString;
    // Kept apart because asString is "" both for a null pointer and for an empty text.
    bool stringIsNull = false;
};

// Declares five parameters and installs an execute that reads them through the getters into reads_
// and gain_. A test therefore has to cook before it looks at either, and sees the values as they
// stood in that cook.
class GetterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order of declaration matters: Mode comes fifth, and UserChangesShowFromTheNextCook
        // looks for it at index 4.
        script_.parameters = [](OP_ParameterManager* manager) {
            OP_NumericParameter active("Active");
            active.defaultValues[0] = 1.0;
            manager->appendToggle(active);
            OP_NumericParameter gain("Gain");
            // The two components get different defaults so that a getter that mixes them up is
            // noticed.
            gain.defaultValues[0] = 2.0;
            gain.defaultValues[1] = 3.0;
            manager->appendFloat(gain, 2);
            manager->appendPulse(OP_NumericParameter("Reset"));
            OP_StringParameter label("Label");
            // A text made of digits, so the int getter has something to convert.
            label.defaultValue = "12";
            manager->appendString(label);
            OP_StringParameter mode("Mode");
            mode.defaultValue = "slow";
            // These arrays end with the callback, while the tests read the item names and labels
            // later, so the host must not hold on to the arrays. The default "slow" is item 1.
            const char* names[] = {"off", "slow", "fast"};
            const char* labels[] = {"Off", "Slow", "Fast"};
            manager->appendMenu(mode, 3, names, labels);
        };
        script_.execute = [this](TOP_OutputFormatSpecs*, const OP_Inputs* inputs) {
            // "Missing" is never declared; it is here to show what the getters return for an
            // unknown name.
            for (const char* name : {"Active", "Gain", "Label", "Mode", "Missing"}) {
                Read r;
                r.asDouble = inputs->getParDouble(name, 0);
                r.asInt = inputs->getParInt(name, 0);
                const char* text = inputs->getParString(name);
                r.stringIsNull = text == nullptr;
                // Building a std::string from a null pointer is undefined, so null becomes an
                // empty text and stringIsNull keeps the difference.
                r.asString = text != nullptr ? text : "";
                reads_[name] = r;
            }
            inputs->getParDouble2("Gain", gain_[0], gain_[1]);
        };
        node_ = fakeNode(script_);
        ASSERT_TRUE(node_->create());
    }

    // Declared before node_ so that it is destroyed after it; the node's instance holds a
    // reference to the script.
    FakeScript script_;
    std::unique_ptr<host::HostEmulator> node_;
    std::map<std::string, Read> reads_;
    double gain_[2] = {0, 0};
};

TEST_F(GetterTest, EveryGetterWorksOnEveryType)
{
    node_->cook();
    EXPECT_EQ(reads_["Active"].asInt, 1);
    EXPECT_EQ(reads_["Active"].asString, "1");
    EXPECT_EQ(reads_["Gain"].asDouble, 2.0);
    EXPECT_EQ(gain_[0], 2.0);
    EXPECT_EQ(gain_[1], 3.0);
    EXPECT_EQ(reads_["Label"].asString, "12");
    EXPECT_EQ(reads_["Label"].asInt, 12);
    // A menu: the int getter gives the index, the string getter the item's name.
    EXPECT_EQ(reads_["Mode"].asInt, 1);
    EXPECT_EQ(reads_["Mode"].asDouble, 1.0);
    EXPECT_EQ(reads_["Mode"].asString, "slow");
    EXPECT_EQ(reads_["Missing"].asDouble, 0.0);
    EXPECT_TRUE(reads_["Missing"].stringIsNull);
}

TEST_F(GetterTest, UserChangesShowFromTheNextCook)
{
    // The optional last argument picks the component. The refusals below are a name that is no
    // menu item, index 3 of a three-item menu, component 2 of a parameter with two, an unknown
    // name and a pulse.
    EXPECT_TRUE(node_->setParameter("Mode", "fast"));
    EXPECT_TRUE(node_->setParameter("Gain", 7.0, 1));
    EXPECT_TRUE(node_->setParameter("Label", "abc"));
    EXPECT_FALSE(node_->setParameter("Mode", "medium"));
    EXPECT_FALSE(node_->setParameter("Mode", 3.0));
    EXPECT_FALSE(node_->setParameter("Gain", 1.0, 2));
    EXPECT_FALSE(node_->setParameter("Missing", 1.0));
    EXPECT_FALSE(node_->setParameter("Reset", 1.0)) << "a pulse is pressed, not set";
    const host::CookReport report = node_->cook();
    // Index 2 is "fast", so the refused "medium" and 3.0 left the earlier choice in place.
    EXPECT_EQ(reads_["Mode"].asInt, 2);
    EXPECT_EQ(reads_["Mode"].asString, "fast");
    EXPECT_EQ(gain_[1], 7.0);
    EXPECT_EQ(reads_["Label"].asString, "abc");
    // A text without a number reads as 0, where the default "12" read as 12.
    EXPECT_EQ(reads_["Label"].asDouble, 0.0);
    // The report lists the names read, and execute asks for "Active" first.
    EXPECT_EQ(report.reads.front(), "Active");

    const std::vector<host::Parameter> parameters = node_->parameters();
    // Guards the indexing below, and shows that setting the unknown name did not create a
    // parameter.
    ASSERT_EQ(parameters.size(), 5U);
    EXPECT_EQ(parameters[4].itemNames, (std::vector<std::string>{"off", "slow", "fast"}));
    EXPECT_EQ(parameters[4].itemLabels, (std::vector<std::string>{"Off", "Slow", "Fast"}));
}

TEST_F(GetterTest, OnlyADeclaredPulseIsPressed)
{
    EXPECT_TRUE(node_->pulse("Reset"));
    EXPECT_FALSE(node_->pulse("Active"));
    EXPECT_FALSE(node_->pulse("Missing"));
    // "Active" exists but is a toggle, and "Missing" does not exist; neither press may reach the
    // instance, so the script recorded one pulse.
    EXPECT_EQ(script_.pulses, (std::vector<std::string>{"Reset"}));
}

TEST(ParameterTest, MenuWithoutItemTextsIsRefused)
{
    FakeScript script;
    OP_ParAppendResult result = OP_ParAppendResult::Success;
    script.parameters = [&](OP_ParameterManager* manager) {
        const char* names[] = {"a", "b"};
        // The names are given but the labels are null, and one missing list is enough for a
        // refusal. The size 2 matches the names, so the count itself is not what is wrong.
        result = manager->appendMenu(OP_StringParameter("Mode"), 2, names, nullptr);
    };
    auto node = fakeNode(script);
    ASSERT_TRUE(node->create());
    EXPECT_EQ(result, OP_ParAppendResult::InvalidSize);
    EXPECT_TRUE(node->parameters().empty());
}

} // namespace
} // namespace kestrik::test
