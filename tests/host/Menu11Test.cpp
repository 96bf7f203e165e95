// Interface 11's parameters: the same store and rules as interface 10's
// behind interface 11's inputs and manager, and the dynamic menus whose
// entries the host asks the operator for.

#include <gtest/gtest.h>

#include "tests/host/FakeTop11.h"

namespace kestrik::test {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

class Menu11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs inside create(), when the host calls setupParameters: three declarations are
        // accepted and the last is refused for the space in its name.
        script_.parameters = [](TD::OP_ParameterManager* manager) {
            TD::OP_StringParameter camera("Camera");
            camera.label = "Camera";
            camera.defaultValue = "";
            EXPECT_EQ(manager->appendDynamicStringMenu(camera), TD::OP_ParAppendResult::Success);
            TD::OP_NumericParameter gain("Gain");
            gain.defaultValues[0] = 2.0;
            EXPECT_EQ(manager->appendFloat(gain, 1), TD::OP_ParAppendResult::Success);
            TD::OP_NumericParameter reset("Reset");
            EXPECT_EQ(manager->appendPulse(reset), TD::OP_ParAppendResult::Success);
            TD::OP_StringParameter bad("bad name");
            EXPECT_EQ(manager->appendDynamicStringMenu(bad), TD::OP_ParAppendResult::InvalidName);
        };
        // Reads entries_ at each request, so a test changes the menu just by changing that list.
        script_.menu = [this](const TD::OP_Inputs* inputs, TD::OP_BuildDynamicMenuInfo* info) {
            seenGain_ = inputs->getParDouble("Gain");
            for (const auto& [name, label] : entries_) {
                EXPECT_TRUE(info->addMenuEntry(name.c_str(), label.c_str()));
            }
            // An entry without a name is refused and must not show up in what menuEntries returns.
            EXPECT_FALSE(info->addMenuEntry(nullptr, "no name"));
        };
        script_.execute = [this](TD::TOP_Output*, const TD::OP_Inputs* inputs, TD::TOP_Context*) {
            const char* camera = inputs->getParString("Camera");
            // Keeps a null apart from an empty text, and avoids building a std::string from null.
            seenCamera_ = camera != nullptr ? camera : "(null)";
            seenGain_ = inputs->getParDouble("Gain");
        };
        // Passing &top_ gives the tests the instance itself, for its call log; it is set by the
        // create() below.
        node_ = fakeNode11(script_, {}, &top_);
        ASSERT_TRUE(node_->create());
    }

    // Declared before node_ and so destroyed after it: the instance still reads script_ in its
    // destructor.
    FakeScript11 script_;
    FakeTop11* top_ = nullptr;
    std::unique_ptr<host::HostEmulator> node_;
    Entries entries_;
    std::string seenCamera_;
    double seenGain_ = 0.0;
};

TEST_F(Menu11Test, DeclarationsShareInterface10sRules)
{
    const std::vector<host::Parameter> parameters = node_->parameters();
    ASSERT_EQ(parameters.size(), 3U);
    EXPECT_EQ(parameters[0].kind, host::Parameter::Kind::DynamicStringMenu);
    EXPECT_EQ(parameters[1].values[0], 2.0);
    // The refused "bad name" is kept in a list of its own, with the kind it was declared as, and
    // takes no place among the three parameters.
    ASSERT_EQ(node_->refusedParameters().size(), 1U);
    EXPECT_EQ(node_->refusedParameters()[0].kind, "dynamicstringmenu");
}

TEST_F(Menu11Test, EntriesComeFromTheOperatorInOrderEachTimeTheHostAsks)
{
    entries_ = {{"DEV_1", "S1 Alvium free"}, {"DEV_2", "S2 Manta this node's"}};
    EXPECT_EQ(node_->menuEntries("Camera"), entries_);
    ASSERT_TRUE(node_->setParameter("Gain", 3.5));
    // Nothing tells the node of the change; the second request has to ask the operator again
    // instead of repeating its first answer.
    entries_.pop_back(); // a camera went
    EXPECT_EQ(node_->menuEntries("Camera"), entries_);
    EXPECT_EQ(seenGain_, 3.5); // the inputs show the values as they are now
    EXPECT_EQ(node_->counters().menuRequests, 2U);
    EXPECT_EQ(top_->takeCalls().back(), "buildDynamicMenu(Camera)");
}

TEST_F(Menu11Test, OtherParametersAreNotAsked)
{
    // Drops the setupParameters entry logged by create(), so that the log must be empty at the
    // end.
    top_->takeCalls();
    // Gain exists but has no dynamic menu, and Nosuch does not exist; both give an empty list
    // without reaching the operator.
    EXPECT_TRUE(node_->menuEntries("Gain").empty());
    EXPECT_TRUE(node_->menuEntries("Nosuch").empty());
    EXPECT_EQ(node_->counters().menuRequests, 0U);
    EXPECT_TRUE(top_->takeCalls().empty());
}

TEST_F(Menu11Test, ValueIsAnyTextTyped)
{
    entries_ = {{"DEV_1", "S1"}};
    ASSERT_TRUE(node_->setParameter("Camera", std::string("DEV_1")));
    node_->cook();
    EXPECT_EQ(seenCamera_, "DEV_1");
    // The menu only suggests values: a text outside entries_ is stored and reaches execute
    // unchanged.
    ASSERT_TRUE(node_->setParameter("Camera", std::string("50-0503312345"))); // not an entry
    node_->cook();
    EXPECT_EQ(seenCamera_, "50-0503312345");
    // Gain was never set here, so execute sees the default from its declaration.
    EXPECT_EQ(seenGain_, 2.0);
}

TEST_F(Menu11Test, PulsesReachTheOperator)
{
    ASSERT_TRUE(node_->pulse("Reset"));
    EXPECT_EQ(script_.pulses, (std::vector<std::string>{"Reset"}));
    // Gain is a float, not a pulse parameter, so the host refuses to pulse it.
    EXPECT_FALSE(node_->pulse("Gain"));
}

TEST(Menu10Test, InterfaceTenHasNoDynamicMenus)
{
    FakeScript11 script;
    // An empty table of interface 10's functions is enough, as the node is never created.
    host::HostEmulator node{host::OperatorFunctions{}};
    EXPECT_EQ(node.interfaceVersion(), 10);
    EXPECT_TRUE(node.menuEntries("Camera").empty());
}

} // namespace
} // namespace kestrik::test
