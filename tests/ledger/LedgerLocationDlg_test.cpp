// 账本位置: the stored choice shown, the connection test's plain words, and 确定 keeping the
// address in coffer.conf, the password in a 0600 password file, and the next connection of
// the program going to the server with it.
#include "data/ADODatabase.h"
#include "data/ADORecordset.h"
#include "data/StarterDatabase.h"
#include "ledger/LedgerLocationDlg.h"
#include "ledger/ServerAddress.h"
#include "platform/ado/Connection.h"
#include "platform/ado/LedgerLocation.h"
#include "platform/ado/pg/PgHandles.h"
#include "platform/ado/pg/ServerLedger.h"
#include "platform/ui/MessageRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDb.h"

#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::TestDb;

std::string Contents(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(ServerAddressTest, UrisGoBothWays) {
    const struct {
        const char* uri;
        const char* host;
        const char* port;
        const char* database;
        const char* user;
    } cases[] = {
        {"postgresql://ma@nas:5433/coffer", "nas", "5433", "coffer", "ma"},
        {"postgresql://%E5%A6%88%E5%A6%88@nas/%E8%B4%A6", "nas", "", "账", "妈妈"},
        {"postgresql://ma@/coffer?host=%2Frun%2Fpostgresql", "/run/postgresql", "", "coffer", "ma"},
        // The options of a careful address stay, TLS among them.
        {"postgresql://ma@nas/coffer?sslmode=verify-full&sslrootcert=%2Fhome%2Fma%2Fca.crt", "nas",
         "", "coffer", "ma"},
        {"postgresql://ma@/coffer?host=%2Ftmp&connect_timeout=5", "/tmp", "", "coffer", "ma"},
    };
    for (const auto& c : cases) {
        CServerAddress address;
        ASSERT_TRUE(CServerAddress::FromUri(c.uri, address)) << c.uri;
        EXPECT_EQ(address.m_strHost, c.host) << c.uri;
        EXPECT_EQ(address.m_strPort, c.port) << c.uri;
        EXPECT_EQ(address.m_strDatabase, c.database) << c.uri;
        EXPECT_EQ(address.m_strUser, c.user) << c.uri;
        EXPECT_EQ(address.ToUri(), c.uri);
    }
    CServerAddress address;
    EXPECT_FALSE(CServerAddress::FromUri("/home/ma/data.mdb", address));
    address.m_strUser = "ma";
    address.m_strHost = "nas";
    address.m_strDatabase = "coffer";
    EXPECT_EQ(address.ToUri("p@ss:w"), "postgresql://ma:p%40ss%3Aw@nas/coffer");
}

class LedgerLocationDlgTest : public ::testing::Test {
protected:
    LedgerLocationDlgTest() {
        setenv("XDG_CONFIG_HOME", m_dir.Path().c_str(), 1);
        setenv("PGPASSFILE", (m_dir.Path() / "pgpass").c_str(), 1);
        unsetenv("COFFER_LEDGER");
    }
    ~LedgerLocationDlgTest() override {
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("PGPASSFILE");
    }

    void Open() {
        m_dialog = std::make_unique<CLedgerLocationDlg>();
        ASSERT_TRUE(m_dialog->Create());
    }
    void Fill(const std::string& host, const std::string& database, const std::string& user,
              const std::string& password) {
        m_dialog->ClickButton(CLedgerLocationDlg::IDC_SERVER);
        m_dialog->Item<QRadioButton>(CLedgerLocationDlg::IDC_SERVER)->setChecked(true);
        m_dialog->SetDlgItemText(CLedgerLocationDlg::IDC_HOST, host);
        m_dialog->SetDlgItemText(CLedgerLocationDlg::IDC_PORT, "5432");
        m_dialog->SetDlgItemText(CLedgerLocationDlg::IDC_DATABASE, database);
        m_dialog->SetDlgItemText(CLedgerLocationDlg::IDC_USER, user);
        m_dialog->SetDlgItemText(CLedgerLocationDlg::IDC_PASSWORD, password);
    }
    std::string Test() {
        m_dialog->ClickButton(CLedgerLocationDlg::IDC_TEST);
        const auto texts = m_messages.Take();
        return texts.size() == 1 ? texts[0] : "<" + std::to_string(texts.size()) + " messages>";
    }
    std::filesystem::path Conf() const { return m_dir.Path() / "coffer" / "coffer.conf"; }

    testing_support::TempDir m_dir;
    ui::MessageRecorder m_messages;
    std::unique_ptr<CLedgerLocationDlg> m_dialog;
};

TEST_F(LedgerLocationDlgTest, ShowsTheStoredChoice) {
    Open();
    EXPECT_EQ(m_dialog->windowTitle().toStdString(), "账本位置");
    EXPECT_TRUE(m_dialog->Item<QRadioButton>(CLedgerLocationDlg::IDC_FILE)->isChecked());
    EXPECT_FALSE(m_dialog->GetDlgItem(CLedgerLocationDlg::IDC_HOST)->isEnabled());
    EXPECT_FALSE(m_dialog->GetDlgItem(CLedgerLocationDlg::IDC_TEST)->isEnabled());
    EXPECT_EQ(m_dialog->Item<QLineEdit>(CLedgerLocationDlg::IDC_PASSWORD)->echoMode(),
              QLineEdit::Password);

    std::string error;
    ASSERT_TRUE(
        ado::LedgerLocation::Store(Conf().string(), "postgresql://ma@nas:5433/books", error));
    Open();
    EXPECT_TRUE(m_dialog->Item<QRadioButton>(CLedgerLocationDlg::IDC_SERVER)->isChecked());
    EXPECT_TRUE(m_dialog->GetDlgItem(CLedgerLocationDlg::IDC_HOST)->isEnabled());
    EXPECT_EQ(m_dialog->GetDlgItemText(CLedgerLocationDlg::IDC_HOST), "nas");
    EXPECT_EQ(m_dialog->GetDlgItemText(CLedgerLocationDlg::IDC_PORT), "5433");
    EXPECT_EQ(m_dialog->GetDlgItemText(CLedgerLocationDlg::IDC_DATABASE), "books");
    EXPECT_EQ(m_dialog->GetDlgItemText(CLedgerLocationDlg::IDC_USER), "ma");

    // 本机文件 and 确定 put the ledger back in the file; other settings stay.
    std::ofstream(Conf(), std::ios::app) << "theme=dark\n";
    m_dialog->Item<QRadioButton>(CLedgerLocationDlg::IDC_FILE)->setChecked(true);
    m_dialog->ClickButton(ui::IDOK);
    EXPECT_EQ(m_dialog->result(), ui::IDOK);
    EXPECT_EQ(Contents(Conf()), "theme=dark\n");
}

// 确定 keeps every option of the stored address, and a password written into it goes to the
// password file, not back into the settings.
TEST_F(LedgerLocationDlgTest, OkKeepsTheAddresssOptionsAndMovesItsPasswordApart) {
    std::string error;
    ASSERT_TRUE(ado::LedgerLocation::Store(
        Conf().string(),
        "postgresql://ma:p%40ss@nas:5433/books?sslmode=verify-full&sslrootcert=%2Fetc%2Fca.crt",
        error));
    Open();
    m_dialog->ClickButton(ui::IDOK);
    EXPECT_EQ(m_dialog->result(), ui::IDOK);
    EXPECT_EQ(ado::LedgerLocation::Current(),
              "postgresql://ma@nas:5433/books?sslmode=verify-full&sslrootcert=%2Fetc%2Fca.crt");
    EXPECT_EQ(Contents(m_dir.Path() / "pgpass"), "nas:5433:books:ma:p@ss\n");
}

class ServerLocationTest : public LedgerLocationDlgTest {
protected:
    void SetUp() override {
        const char* host = std::getenv("COFFER_TEST_PGHOST");
        if (!host)
            GTEST_SKIP() << "no test server (COFFER_TEST_PGHOST); scripts/test starts one";
        m_host = host;
        // The one role of the test server that logs in with a password, owning a ledger.
        m_database = "ledger_pw_" + std::to_string(getpid());
        Admin("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'coffer_pw') "
              "THEN CREATE ROLE coffer_pw LOGIN PASSWORD 'right'; END IF; END $$");
        Admin("CREATE DATABASE " + m_database + " OWNER coffer_pw");
        std::string error;
        ASSERT_TRUE(CreateStarterDatabase((m_dir.Path() / "starter.mdb").string(), error));
        ASSERT_TRUE(ado::ServerLedger::CopyFromFile(
            (m_dir.Path() / "starter.mdb").string(),
            "postgresql://coffer_pw:right@/" + m_database + "?host=" + m_host, error))
            << error;
        Open();
    }
    void TearDown() override {
        if (!m_database.empty())
            Admin("DROP DATABASE IF EXISTS " + m_database + " WITH (FORCE)");
    }
    static void Admin(const std::string& sql) {
        const ado::PgConnPtr conn(PQconnectdb(TestDb::ServerUri("postgres").c_str()));
        PQsetNoticeProcessor(
            conn.get(), [](void*, const char*) {}, nullptr);
        const ado::PgResultPtr result(PQexec(conn.get(), sql.c_str()));
        ASSERT_EQ(PQresultStatus(result.get()), PGRES_COMMAND_OK) << PQerrorMessage(conn.get());
    }

    std::string m_host;
    std::string m_database;
};

TEST_F(ServerLocationTest, TheConnectionTestSaysWhatIsWrongInPlainWords) {
    Fill(m_host, m_database, "coffer_pw", "wrong");
    EXPECT_EQ(Test(), "服务器拒绝登录，用户名或者密码错误！");
    Fill(m_host, "no_such_books", "coffer_pw", "right");
    EXPECT_EQ(Test(), "服务器上没有这个数据库，请检查数据库名称！");
    Fill("/nonexistent", m_database, "coffer_pw", "right");
    EXPECT_EQ(Test(), "连不上服务器，请检查主机、端口和网络，并确认服务器已经开机！");
    Fill(m_host, "postgres", "coffer_pw", "right");
    EXPECT_EQ(Test(), "这个数据库里没有银匣账本，请先用 coffer-initdb --server 建立账本！");
    Fill(m_host, m_database, "coffer_pw", "right");
    EXPECT_EQ(Test(), "连接成功，账本可以使用！");
}

TEST_F(ServerLocationTest, OkKeepsThePasswordApartAndTheNextConnectionUsesTheServer) {
    Fill(m_host, m_database, "coffer_pw", "right");
    m_dialog->ClickButton(ui::IDOK);
    EXPECT_EQ(m_dialog->result(), ui::IDOK);
    EXPECT_TRUE(m_messages.Texts().empty());

    const std::string conf = Contents(Conf());
    EXPECT_EQ(conf.find("right"), std::string::npos) << conf;
    const CServerAddress stored{m_host, "5432", m_database, "coffer_pw", "", ""};
    EXPECT_EQ(ado::LedgerLocation::Current(), stored.ToUri());
    const auto pgpass = m_dir.Path() / "pgpass";
    EXPECT_EQ(Contents(pgpass), m_host + ":5432:" + m_database + ":coffer_pw:right\n");
    struct stat info {};
    ASSERT_EQ(stat(pgpass.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The program's next connection: the household ledger, now on the server.
    CADODatabase db;
    db.SetConnectionString(TestDb::kConnectionString);
    ASSERT_TRUE(db.Open());
    CADORecordset rs(&db);
    ASSERT_TRUE(rs.Open("select * from tbUser where user = 'root'", CADORecordset::ModeQuery));
    EXPECT_EQ(rs.GetRecordCount(), 1);
    rs.Close();
    EXPECT_NE(db.GetActiveConnection()->FilePath().find(m_database), std::string::npos);

    // A second 确定 with a new password replaces the line rather than adding one.
    Open();
    m_dialog->SetDlgItemText(CLedgerLocationDlg::IDC_PASSWORD, "newer");
    m_dialog->ClickButton(ui::IDOK);
    EXPECT_EQ(Contents(pgpass), m_host + ":5432:" + m_database + ":coffer_pw:newer\n");
}

} // namespace
