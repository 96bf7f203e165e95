// DAT parameters as the host hands them on both interfaces: the DAT a
// parameter's path names, its size, cells and kind, nothing for a path with
// no DAT or a parameter of another kind, and a change of the DAT seen by
// the next cook.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/FakeTop.h"
#include "tests/host/FakeTop11.h"
#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

// What one execute read of the DAT parameter "Table".
struct DatRead {
    bool there = false;
    std::string path;
    int32_t rows = -1;
    int32_t cols = -1;
    bool isTable = false;
    std::vector<std::string> cells; // row by row
    bool ofTextParameter = true; // getParDAT("Text") gave something
};

template <class DAT> DatRead readDAT(const DAT* dat, const DAT* ofText)
{
    DatRead read;
    read.ofTextParameter = ofText != nullptr;
    if (dat == nullptr) {
        return read;
    }
    read.there = true;
    read.path = dat->opPath;
    read.rows = dat->numRows;
    read.cols = dat->numCols;
    read.isTable = dat->isTable;
    for (int32_t row = 0; row < dat->numRows; ++row) {
        for (int32_t col = 0; col < dat->numCols; ++col) {
            read.cells.emplace_back(dat->getCell(row, col));
        }
    }
    return read;
}

class DATParameterTest : public ::testing::TestWithParam<int> {
protected:
    // A node of the interface under test whose operator declares the DAT
    // parameter "Table" and the text parameter "Text", and reads both at
    // each execute.
    std::unique_ptr<host::HostEmulator> node()
    {
        if (GetParam() == 10) {
            script10_.parameters = [](OP_ParameterManager* manager) {
                manager->appendDAT(OP_StringParameter("Table"));
                manager->appendString(OP_StringParameter("Text"));
            };
            script10_.execute = [this](TOP_OutputFormatSpecs*, const OP_Inputs* inputs) {
                read_ = readDAT(inputs->getParDAT("Table"), inputs->getParDAT("Text"));
            };
            return fakeNode(script10_);
        }
        script11_.parameters = [](TD::OP_ParameterManager* manager) {
            manager->appendDAT(TD::OP_StringParameter("Table"));
            manager->appendString(TD::OP_StringParameter("Text"));
        };
        script11_.execute = [this](TD::TOP_Output*, const TD::OP_Inputs* inputs, TD::TOP_Context*) {
            read_ = readDAT(inputs->getParDAT("Table"), inputs->getParDAT("Text"));
        };
        return fakeNode11(script11_);
    }

    FakeScript script10_;
    FakeScript11 script11_;
    DatRead read_;
};

TEST_P(DATParameterTest, GivesTheDATItsPathNames)
{
    auto host = node();
    ASSERT_TRUE(host->create());
    host->setDAT("/project1/table1", host::HostDAT{{{"name", "value"}, {"Gamma", "1.8"}, {"Hue"}}});
    host->setDAT("/project1/text1", host::HostDAT{{{"some text"}}, false});
    host->setParameter("Text", std::string("/project1/table1"));

    host->cook();
    EXPECT_FALSE(read_.there); // an empty path
    EXPECT_FALSE(read_.ofTextParameter);

    ASSERT_TRUE(host->setParameter("Table", std::string("/project1/table1")));
    host->cook();
    ASSERT_TRUE(read_.there);
    EXPECT_EQ(read_.path, "/project1/table1");
    EXPECT_EQ(read_.rows, 3);
    EXPECT_EQ(read_.cols, 2);
    EXPECT_TRUE(read_.isTable);
    EXPECT_EQ(read_.cells, (std::vector<std::string>{"name", "value", "Gamma", "1.8", "Hue", ""}));
    EXPECT_FALSE(read_.ofTextParameter);

    host->setDAT("/project1/table1", host::HostDAT{{{"Gamma", "2.0"}}});
    host->cook();
    EXPECT_EQ(read_.cells, (std::vector<std::string>{"Gamma", "2.0"}));

    host->setParameter("Table", std::string("/project1/text1"));
    host->cook();
    ASSERT_TRUE(read_.there);
    EXPECT_FALSE(read_.isTable);

    host->setParameter("Table", std::string("/project1/nothing"));
    host->cook();
    EXPECT_FALSE(read_.there);
    host->setParameter("Table", std::string("/project1/table1"));
    host->removeDAT("/project1/table1");
    host->cook();
    EXPECT_FALSE(read_.there);
}

INSTANTIATE_TEST_SUITE_P(Interfaces, DATParameterTest, ::testing::Values(10, 11),
    [](const ::testing::TestParamInfo<int>& interface) {
        return "Interface" + std::to_string(interface.param);
    });

} // namespace
} // namespace kestrik::test
