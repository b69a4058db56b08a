// The rewrites and value forms the server engine depends on: a column named like a reserved
// word, folded names, the table a statement writes, values as text both ways.
#include "platform/ado/JetSql.h"
#include "platform/ado/RowStore.h"
#include "platform/ado/pg/PgBackend.h"
#include "platform/ado/pg/PgValues.h"
#include "platform/ado/pg/ServerDialect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using ado::JetSql;
using ado::PgValues;
using ado::Variant;
using ado::VarKind;

TEST(ServerSqlTest, ReservedColumnsAreQuotedAndNamesFoldedOutsideLiteralsOnly) {
    const std::set<std::string> quoted = {"user"};
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        // The login query: unquoted, the server would compare its own current user.
        {"select * from tbUser where user = 'root'",
         "select * from tbUser where \"user\" = 'root'"},
        {"select * from tbUser where USER = 'user'",
         "select * from tbUser where \"user\" = 'user'"},
        {"select * from tbUser where user = 'O''Neil user'",
         "select * from tbUser where \"user\" = 'O''Neil user'"},
        {"select username, user_id from t", "select username, user_id from t"},
        {"select * from [tbUser] where [User] = 'a'",
         "select * from \"tbuser\" where \"user\" = 'a'"},
        {"delete from \"老人 \"\"用品\"\"\"", "delete from \"老人 \"\"用品\"\"\""},
        {"select * from 家庭成员 where 类型 = '妈妈'",
         "select * from 家庭成员 where 类型 = '妈妈'"},
        {"x = 'unterminated user", "x = 'unterminated user"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JetSql::ForServer(c.in, quoted), c.out) << c.in;
    EXPECT_EQ(JetSql::ForServer("select user from t", {}), "select user from t");
}

TEST(ServerSqlTest, WrittenTableIsFoundForEveryWritingStatement) {
    const struct {
        const char* in;
        const char* table;
    } cases[] = {
        {"delete from 家庭成员", "家庭成员"},
        {"  DELETE  FROM normalIncome where 编号 = 3", "normalIncome"},
        {"insert into tbUser (user) values ('a')", "tbUser"},
        {"update \"老人 \"\"用品\"\"\" set 类型 = 'x'", "老人 \"用品\""},
        {"update [my table] set a = 1", "my table"},
        {"select * from 家庭成员", ""},
        {"delete 家庭成员", ""},
        {"delete from \"unclosed", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JetSql::WrittenTable(c.in), c.table) << c.in;
}

TEST(ServerSqlTest, KeyGoesInFrontOfAPlainSelectOnly) {
    EXPECT_EQ(JetSql::WithKey("select * from normalIncome where 编号 = 3", "\"编号\""),
              "select \"编号\", * from normalIncome where 编号 = 3");
    EXPECT_FALSE(JetSql::WithKey("select count(*) from t group by a", "\"id\""));
}

TEST(ServerSqlTest, PasswordsNeverShowInTheLocation) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"postgresql://ma:secret@nas:5432/coffer", "postgresql://ma@nas:5432/coffer"},
        {"postgresql://ma@nas/coffer", "postgresql://ma@nas/coffer"},
        {"postgresql://nas/coffer?user=ma&password=secret", "postgresql://nas/coffer?user=ma"},
        {"postgresql://nas/coffer?password=secret&user=ma", "postgresql://nas/coffer?user=ma"},
        {"postgres:///coffer?host=/run/pg", "postgres:///coffer?host=/run/pg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ado::PgBackend::Describe(c.in), c.out) << c.in;
}

Variant ReadBack(const char* text, unsigned type) {
    ado::RowStore rows(1);
    rows.AppendRow(0);
    PgValues::ReadInto(rows, text, text ? std::strlen(text) : 0, type);
    return rows.Get(0, 0);
}

TEST(ServerSqlTest, ServerTextsReadAsTheirKinds) {
    EXPECT_TRUE(ReadBack(nullptr, 701).IsNull());
    EXPECT_EQ(ReadBack("1500.25", 701).RealValue(), 1500.25);
    EXPECT_EQ(ReadBack("-5", 23).IntegerValue(), -5);
    EXPECT_EQ(ReadBack("-5", 23).Kind(), VarKind::I4);
    EXPECT_EQ(ReadBack("7", 20).Kind(), VarKind::I4);          // a count
    EXPECT_EQ(ReadBack("8589934592", 20).Kind(), VarKind::R8); // too wide for 32 bits
    EXPECT_EQ(ReadBack("t", 16).IntegerValue(), -1);
    EXPECT_EQ(ReadBack("f", 16).IntegerValue(), 0);
    EXPECT_EQ(ReadBack("\\x41ff", 17).TextValue(), std::string("A\xff"));
    EXPECT_EQ(ReadBack("12.34", 1700).Kind(), VarKind::Decimal);
    const Variant date = ReadBack("2010-11-13 07:17:07", 1114);
    ASSERT_EQ(date.Kind(), VarKind::Date);
    EXPECT_EQ(PgValues::TextOf(date), "2010-11-13 07:17:07");
    // A date the program cannot show stays readable as the server's text.
    EXPECT_EQ(ReadBack("infinity", 1114).TextValue(), "infinity");
}

TEST(ServerSqlTest, ValuesGoToTheServerExactly) {
    EXPECT_FALSE(PgValues::TextOf(Variant::Null()));
    EXPECT_EQ(PgValues::TextOf(Variant::Real(VarKind::R8, 0.1)), "0.10000000000000001");
    EXPECT_EQ(std::strtod(PgValues::TextOf(Variant::Real(VarKind::R8, 1.0 / 3))->c_str(), nullptr),
              1.0 / 3);
    EXPECT_EQ(PgValues::TextOf(Variant::Real(VarKind::R8, std::nan(""))), "NaN");
    EXPECT_EQ(PgValues::TextOf(Variant::Bool(true)), "true");
    EXPECT_EQ(PgValues::TextOf(Variant::Integer(VarKind::I4, -42)), "-42");
    EXPECT_EQ(PgValues::TextOf(Variant::Binary(std::string("A\xff", 2))), "\\x41ff");
    EXPECT_EQ(PgValues::TextOf(Variant::Text("it's")), "it's");
}

TEST(ServerSqlTest, TheCountTextsAreFoundAndNothingElse) {
    using ado::ServerDialect;
    const struct {
        const char* in;
        bool found;
        bool write;
        long value;
    } cases[] = {
        {"PRAGMA user_version", true, false, 0},
        {"  pragma  USER_VERSION ; ", true, false, 0},
        {"PRAGMA user_version = 1", true, true, 1},
        {"PRAGMA user_version=12;", true, true, 12},
        {"PRAGMA user_version = -1", false, false, 0},
        {"PRAGMA user_version = 1; drop table tbUser", false, false, 0},
        {"PRAGMA application_id", false, false, 0},
        {"PRAGMA user_version_x", false, false, 0},
        {"select user_version from t", false, false, 0},
        {"'PRAGMA user_version'", false, false, 0},
    };
    for (const auto& c : cases) {
        const auto count = ServerDialect::Count(c.in);
        ASSERT_EQ(count.has_value(), c.found) << c.in;
        if (count) {
            EXPECT_EQ(count->write, c.write) << c.in;
            EXPECT_EQ(count->value, c.value) << c.in;
        }
    }
}

TEST(ServerSqlTest, FileKeysBecomeIdentitiesInCreateTableTextsOnly) {
    using ado::ServerDialect;
    const char* const identity = "integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
    const struct {
        const char* in;
        std::string out;
    } cases[] = {
        {"CREATE TABLE IF NOT EXISTS planBudget (ID INTEGER PRIMARY KEY, 预算 INTEGER NOT NULL)",
         std::string("CREATE TABLE IF NOT EXISTS planBudget (ID ") + identity +
             ", 预算 INTEGER NOT NULL)"},
        {"create table t (编号 integer  primary\nkey autoincrement, a text)",
         std::string("create table t (编号 ") + identity + " , a text)"},
        // A compound key, a default that looks like one, and other texts stay as they are.
        {"CREATE TABLE o (模板 INTEGER NOT NULL, 日期 TEXT, PRIMARY KEY (模板, 日期))",
         "CREATE TABLE o (模板 INTEGER NOT NULL, 日期 TEXT, PRIMARY KEY (模板, 日期))"},
        {"CREATE TABLE d (a TEXT DEFAULT 'INTEGER PRIMARY KEY')",
         "CREATE TABLE d (a TEXT DEFAULT 'INTEGER PRIMARY KEY')"},
        {"select 'INTEGER PRIMARY KEY' from t", "select 'INTEGER PRIMARY KEY' from t"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ServerDialect::WithIdentities(c.in), c.out) << c.in;
        EXPECT_EQ(ServerDialect::IsCreateTable(c.in), c.in[0] != 's') << c.in;
    }
}

} // namespace
