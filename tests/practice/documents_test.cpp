// Communication Tracking's store in the data folder: documents added whole or not at all (one or several at once),
// listed per client, chosen (call 2365) as a look-up or by the person at the chooser, and fetched (call 2502) only by a
// name of the store.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "../base/base_test_folder.h"
#include "base/teststeps.h"
#include "bustax/clientindex.h"
#include "bustax/datafile.h"
#include "practice/documents.h"
#include "practice/links.h"
#include "recordstore/btrieve.h"
#include "useragent/agents.h"

namespace {

namespace fs = std::filesystem;

class DocumentStoreTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        documentstore::ClearFetchCount();
    }
    fs::path Made(const std::string& name, const std::string& text = "content") {
        fs::create_directories(folder_ / "made");
        std::ofstream(folder_ / "made" / name, std::ios::binary) << text;
        return folder_ / "made" / name;
    }
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    documentstore::StoredDocument Add(std::uint32_t client, std::uint32_t code, std::uint32_t category,
                                      const fs::path& file, std::uint32_t day = 42000, std::int32_t periodEnd = 0) {
        documentstore::NewDocument d;
        d.client_no = client;
        d.template_code = code;
        d.category = category;
        d.time_stamp = PMCO_TIMESTAMP{day, 100};
        d.period_end = periodEnd;
        documentstore::StoredDocument added;
        std::string error;
        EXPECT_TRUE(documentstore::Add(d, file.string(), &added, &error)) << error;
        return added;
    }
};

TEST_F(DocumentStoreTest, DocumentsAreAddedWholeOrNotAtAllAndListedPerClient) {
    const auto a = Add(7, 0x41470001, 5, Made("a b.pdf", "first"));
    const auto b = Add(8, 0x4147000B, 9, Made("x.html", "second"));
    EXPECT_EQ(a.number, 1u);
    EXPECT_EQ(b.number, 2u);
    EXPECT_EQ(a.stored_name, "000001-a_b.pdf");
    EXPECT_EQ(a.name, "a b.pdf");
    EXPECT_EQ(Slurp(documentstore::PathOf(a.stored_name)), "first");
    EXPECT_EQ(fs::path(documentstore::PathOf(a.stored_name)).filename(), "a_b.pdf");
    std::vector<documentstore::StoredDocument> listed;
    ASSERT_TRUE(documentstore::List(0, &listed, nullptr));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1].template_code, 0x4147000Bu);
    EXPECT_EQ(listed[1].time_stamp.half_seconds, 100);
    ASSERT_TRUE(documentstore::List(8, &listed, nullptr));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "x.html");

    // Refused: nothing in the store changes.
    const std::string index = Slurp(folder_ / "Documents" / "index.txt");
    fs::create_directories(folder_ / "made" / "dir.pdf");
    for (const fs::path& bad : {folder_ / "made" / "none.pdf", folder_ / "made" / "dir.pdf", fs::path("/dev/null")}) {
        documentstore::NewDocument d;
        d.client_no = 7;
        std::string error;
        EXPECT_FALSE(documentstore::Add(d, bad.string(), nullptr, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(Slurp(folder_ / "Documents" / "index.txt"), index);
    EXPECT_FALSE(fs::exists(folder_ / "Documents" / "000003"));

    // An index that cannot be read is said, not taken for an empty store; nothing is added to it.
    std::ofstream(folder_ / "Documents" / "index.txt", std::ios::app) << "garbage line\n";
    std::string error;
    EXPECT_FALSE(documentstore::List(0, &listed, &error));
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    documentstore::NewDocument d;
    EXPECT_FALSE(documentstore::Add(d, Made("c.pdf").string(), nullptr, &error));
}

TEST_F(DocumentStoreTest, FetchesGiveOnlyTheStoresOwnFiles) {
    const auto a = Add(7, 0x41470001, 5, Made("a.pdf"));
    std::ofstream(folder_ / "secret.txt") << "secret";
    for (const char* reference : {"../secret.txt", "..", "", "000001-a.pdf/../../secret.txt", "000009-a.pdf"}) {
        CommunicationTrackingFetch fetch;
        fetch.store_reference = reference;
        static_cast<void>(sdco004_call_DLL(documentstore::kFetchDocument, &fetch));
        EXPECT_TRUE(fetch.local_path.empty()) << reference;
    }
    CommunicationTrackingFetch fetch;
    fetch.store_reference = a.stored_name;
    static_cast<void>(sdco004_call_DLL(documentstore::kFetchDocument, &fetch));
    EXPECT_EQ(fetch.local_path.str(), documentstore::PathOf(a.stored_name));
    EXPECT_EQ(documentstore::FetchCount(), 6);
}

TEST_F(DocumentStoreTest, RequestsTakeTheClientsDocumentsThatFitAndThePersonChooses) {
    ASSERT_EQ(recordstore::CreateKnownFile(kq::GetDataFolder().c_str(), clientindex::kFileName, "", false), kBsOk);
    ASSERT_EQ(clientindex::Write({"ACME01", 7, 1, 0}), kBsOk);
    ASSERT_EQ(clientindex::Write({"OTHER", 8, 1, 0}), kBsOk);
    Add(7, 0x41470001, 5, Made("pdf-accounts.pdf"));
    Add(7, 0x4147000B, 9, Made("hmrc.html"), 42001, 45000);
    Add(7, 0x4147000C, 14, Made("copy.html"), 42002, 46000);  // another period
    Add(8, 0x4147000B, 9, Made("theirs.html"));
    const auto request = [](std::uint32_t code, std::initializer_list<std::uint32_t> categories, std::uint32_t date,
                            bool lookUp, std::uint16_t kind = 4) {
        CommunicationTrackingRequest r;
        r.visible_id = "ACME01";
        r.request_kind = kind;
        r.template_key_kind = kind == 4 ? '^' : 0;
        r.template_code = code;
        std::size_t n = 0;
        for (std::uint32_t c : categories) r.categories[n++] = c;
        r.date = date;
        r.look_up = lookUp ? 1 : 0;
        return r;
    };
    const auto names = [](const CommunicationTrackingRequest& r) {
        std::string out;
        for (const auto& d : r.results) out += (out.empty() ? "" : ",") + d.local_path.str();
        return out;
    };
    const struct {
        const char* what;
        CommunicationTrackingRequest r;
        const char* found;
    } lookUps[] = {
        {"accounts copies of the period", request(0, {9, 14}, 45000, true), "hmrc.html"},
        {"any period", request(0, {9, 14}, 0, true), "hmrc.html,copy.html"},
        {"one template", request(0x41470001, {5}, 0, true), "pdf-accounts.pdf"},
        {"a template in no category asked", request(0x41470001, {9}, 0, true), ""},
        {"any category", request(0, {}, 0, true), "pdf-accounts.pdf,hmrc.html,copy.html"},
    };
    for (auto c : lookUps) {
        SCOPED_TRACE(c.what);
        static_cast<void>(sdco004_call_DLL(documentstore::kChooseDocuments, &c.r));
        EXPECT_EQ(names(c.r), c.found);
        for (const auto& d : c.r.results) EXPECT_EQ(std::uint32_t{d.client_key.client_no}, 7u);
    }
    // An unknown client has no documents.
    auto unknown = request(0, {}, 0, true);
    unknown.visible_id = "NOBODY";
    static_cast<void>(sdco004_call_DLL(documentstore::kChooseDocuments, &unknown));
    EXPECT_TRUE(unknown.results.empty());

    // The person at the chooser: several rows where several are taken, one otherwise; cancel chooses nothing.
    const struct {
        const char* keys;
        std::uint16_t kind;
        const char* chosen;
        bool failed;
    } choices[] = {
        {"pick #3 | hmrc\n", 0, "copy.html,hmrc.html", false},
        {"pick pdf-accounts\n", 4, "pdf-accounts.pdf", false},
        {"cancel\n", 4, "", false},
        {"pick #1 | #2\n", 4, "", true},
        {"pick #9\n", 0, "", true},
        {"ok\n", 0, "", false},  // not for a chooser: it is cancelled and the line kept
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.keys);
        ua::ScriptAgent agent;
        agent.LoadText(c.keys, "keys");
        agent.SetOutput(nullptr);
        ua::ScopedAgent scoped(agent);
        auto r = request(0, {}, 0, false, c.kind);
        static_cast<void>(sdco004_call_DLL(documentstore::kChooseDocuments, &r));
        EXPECT_EQ(names(r), c.chosen);
        EXPECT_EQ(agent.Failure().has_value(), c.failed) << agent.transcript().Text();
        EXPECT_NE(agent.transcript().Text().find("#2 hmrc.html  (template 0x4147000B, category 9, "),
                  std::string::npos)
            << agent.transcript().Text();
    }
    // Nobody at the keyboard: the chooser is cancelled and the run says so.
    ua::UnattendedAgent unattended;
    ua::ScopedAgent scoped(unattended);
    auto r = request(0, {}, 0, false);
    static_cast<void>(sdco004_call_DLL(documentstore::kChooseDocuments, &r));
    EXPECT_TRUE(r.results.empty());
    ASSERT_EQ(unattended.RunErrors().size(), 1u);
    EXPECT_NE(unattended.RunErrors()[0].find("chooser \"Communication Tracking\""), std::string::npos);
}

// A file to add for client `client` with the period end given.
documentstore::NewFile NewFileOf(std::uint32_t client, std::int32_t periodEnd, const fs::path& path) {
    documentstore::NewFile f;
    f.document.client_no = client;
    f.document.template_code = 0x4147000B;
    f.document.category = 9;
    f.document.time_stamp = PMCO_TIMESTAMP{42000, 100};
    f.document.period_end = periodEnd;
    f.file = path.string();
    return f;
}

TEST_F(DocumentStoreTest, SeveralAddedAtOnceAreAllListedInOrderAfterTheStoresOwnOrNoneAndTheStoreUnchanged) {
    std::string error;
    documentstore::StoredDocument first;
    const documentstore::NewFile one = NewFileOf(3, 0, Made("first.pdf", "one"));
    ASSERT_TRUE(documentstore::Add(one.document, one.file, &first, &error))
        << error;
    std::vector<documentstore::StoredDocument> added;
    ASSERT_TRUE(documentstore::AddAll({NewFileOf(7, 45000, Made("a.html", "seven")),
                                       NewFileOf(8, 45100, Made("b.html", "eight")),
                                       NewFileOf(7, 45200, Made("c.html", "seven again"))},
                                      &added, &error))
        << error;
    ASSERT_EQ(added.size(), 3u);
    const std::vector<std::string> texts = {"seven", "eight", "seven again"};
    for (std::size_t i = 0; i < added.size(); ++i) {
        EXPECT_EQ(added[i].number, first.number + 1 + i);
        EXPECT_EQ(Slurp(documentstore::PathOf(added[i].stored_name)), texts[i]);
    }
    std::vector<documentstore::StoredDocument> listed;
    ASSERT_TRUE(documentstore::List(0, &listed, &error)) << error;
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0].name, "first.pdf");
    EXPECT_EQ(listed[3].name, "c.html");
    EXPECT_EQ(listed[3].period_end, 45200);
    ASSERT_TRUE(documentstore::List(7, &listed, &error)) << error;
    EXPECT_EQ(listed.size(), 2u);

    // One file that cannot be added (missing, a folder, or one whose place in the store is taken): none is.
    const std::uint32_t last = added.back().number;
    const std::string index = Slurp(folder_ / "Documents" / "index.txt");
    fs::create_directories(folder_ / "made" / "dir.pdf");
    for (const fs::path& bad : {folder_ / "made" / "none.pdf", folder_ / "made" / "dir.pdf"}) {
        EXPECT_FALSE(
            documentstore::AddAll({NewFileOf(9, 0, Made("d.html", "d")), NewFileOf(9, 0, bad)}, &added, &error))
            << bad;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(Slurp(folder_ / "Documents" / "index.txt"), index);
    }
    // The third file's folder in the store taken by a stray file: the two copies made before it go with their folders.
    const auto folder_of = [&](std::uint32_t number) {
        char name[16];
        std::snprintf(name, sizeof name, "%06u", number);
        return folder_ / "Documents" / name;
    };
    std::ofstream(folder_of(last + 3)) << "stray";
    error.clear();
    EXPECT_FALSE(documentstore::AddAll(
        {NewFileOf(9, 0, Made("e.html", "e")), NewFileOf(9, 0, Made("f.html", "f")),
         NewFileOf(9, 0, Made("g.html", "g"))},
        &added, &error));
    EXPECT_NE(error.find("could not be copied"), std::string::npos) << error;
    EXPECT_EQ(Slurp(folder_ / "Documents" / "index.txt"), index);
    EXPECT_FALSE(fs::exists(folder_of(last + 1)));
    EXPECT_FALSE(fs::exists(folder_of(last + 2)));
    fs::remove(folder_of(last + 3));
    // Nothing to add changes nothing.
    const std::string now = Slurp(folder_ / "Documents" / "index.txt");
    EXPECT_TRUE(documentstore::AddAll({}, &added, &error)) << error;
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(Slurp(folder_ / "Documents" / "index.txt"), now);
}

}  // namespace

namespace {

// Bytes made in memory join the store under the name given with them, beside copied files, in one index write; one
// that cannot be added (a name with a control character, its place taken) leaves the store as it was.
TEST_F(DocumentStoreTest, TextsGivenInMemoryAreAddedUnderTheirNamesBesideCopiedFilesOrNoneIs) {
    const auto textOf = [](std::uint32_t client, const std::string& name, const std::string& text) {
        documentstore::NewFile f;
        f.document.client_no = client;
        f.document.template_code = 0x4147000B;
        f.document.category = 9;
        f.document.period_end = 45291;
        f.name = name;
        f.text = text;
        return f;
    };
    std::string error;
    std::vector<documentstore::StoredDocument> added;
    documentstore::NewFile copied;
    copied.document.client_no = 5;
    copied.file = Made("copied.pdf", "from a file").string();
    ASSERT_TRUE(documentstore::AddAll({textOf(4, "A1-accounts-2023-12-31.xhtml", "<html>four</html>"), copied,
                                       textOf(5, "odd name?.xhtml", "")},
                                      &added, &error))
        << error;
    ASSERT_EQ(added.size(), 3u);
    const struct {
        std::uint32_t client;
        const char* name;
        const char* stored;
        const char* text;
    } expected[] = {{4, "A1-accounts-2023-12-31.xhtml", "000001-A1-accounts-2023-12-31.xhtml", "<html>four</html>"},
                    {5, "copied.pdf", "000002-copied.pdf", "from a file"},
                    {5, "odd name?.xhtml", "000003-odd_name_.xhtml", ""}};
    std::vector<documentstore::StoredDocument> listed;
    ASSERT_TRUE(documentstore::List(0, &listed, &error)) << error;
    ASSERT_EQ(listed.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(listed[i].client_no, expected[i].client) << i;
        EXPECT_EQ(listed[i].name, expected[i].name) << i;
        EXPECT_EQ(listed[i].stored_name, expected[i].stored) << i;
        EXPECT_EQ(Slurp(documentstore::PathOf(listed[i].stored_name)), expected[i].text) << i;
    }
    EXPECT_EQ(listed[0].period_end, 45291);

    const std::string index = Slurp(folder_ / "Documents" / "index.txt");
    EXPECT_FALSE(documentstore::AddAll({textOf(6, "fine.xhtml", "x"), textOf(6, "bad\tname.xhtml", "y")}, &added,
                                       &error));
    EXPECT_NE(error.find("control characters"), std::string::npos) << error;
    std::ofstream(folder_ / "Documents" / "000005") << "stray";
    error.clear();
    EXPECT_FALSE(documentstore::AddAll({textOf(6, "g.xhtml", "g"), textOf(6, "h.xhtml", "h")}, &added, &error));
    EXPECT_NE(error.find("h.xhtml"), std::string::npos) << error;
    EXPECT_EQ(Slurp(folder_ / "Documents" / "index.txt"), index);
    EXPECT_FALSE(fs::exists(folder_ / "Documents" / "000004"));
}

}  // namespace

namespace {

// An index line as the store writes it: number, client, template, category, status, day, half-seconds, period end,
// stored name and name.
std::string IndexLine(std::uint32_t number, std::uint32_t client, const std::string& name) {
    char stored[64];
    std::snprintf(stored, sizeof stored, "%06u-%s", number, name.c_str());
    return std::to_string(number) + "\t" + std::to_string(client) + "\t4147000B\t9\t3\t46000\t100\t45382\t" + stored +
           "\t" + name + "\n";
}

// A store as an earlier version of the system left it: an index of `count` documents, one for each client from 1 up
// (its file in place for the first `filed` of them), and no per-client lists.
void WriteEarlierStore(const fs::path& folder, std::uint32_t count, std::uint32_t filed) {
    fs::create_directories(folder / "Documents");
    std::string index;
    for (std::uint32_t n = 1; n <= count; ++n) {
        const std::string name = "C" + std::to_string(n) + ".xhtml";
        index += IndexLine(n, n, name);
        if (n > filed) continue;
        char number[16];
        std::snprintf(number, sizeof number, "%06u", n);
        fs::create_directories(folder / "Documents" / number);
        std::ofstream(folder / "Documents" / number / name, std::ios::binary) << name;
    }
    std::ofstream(folder / "Documents" / "index.txt", std::ios::binary) << index;
}

std::string Names(const std::vector<documentstore::StoredDocument>& documents) {
    std::string out;
    for (const auto& d : documents) out += (out.empty() ? "" : ",") + d.name;
    return out;
}

documentstore::NewFile TextOf(std::uint32_t client, const std::string& name) {
    documentstore::NewFile f;
    f.document.client_no = client;
    f.document.template_code = 0x4147000B;
    f.document.category = 9;
    f.document.time_stamp = PMCO_TIMESTAMP{46000, 100};
    f.name = name;
    f.text = name;  // each document holds its own name: a copy can be checked against its line
    return f;
}

// Every document listed has its file, holding what was added; each client's list gives what the index gives it.
void ExpectStoreWhole(const std::string& when) {
    std::vector<documentstore::StoredDocument> all;
    std::string error;
    ASSERT_TRUE(documentstore::List(0, &all, &error)) << when << ": " << error;
    std::map<std::uint32_t, std::string> byClient;
    std::vector<std::uint32_t> clients;
    for (const auto& d : all) {
        const std::string path = documentstore::PathOf(d.stored_name);
        ASSERT_FALSE(path.empty()) << when << ": " << d.stored_name << " is listed without its file";
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), d.name) << when;
        if (!byClient.count(d.client_no)) clients.push_back(d.client_no);
        byClient[d.client_no] += (byClient[d.client_no].empty() ? "" : ",") + d.name;
    }
    std::map<std::uint32_t, std::vector<documentstore::StoredDocument>> of;
    ASSERT_TRUE(documentstore::ListOfClients(clients, &of, &error)) << when << ": " << error;
    for (std::uint32_t c : clients) EXPECT_EQ(Names(of[c]), byClient[c]) << when << ": client " << c;
}

// What a kill leaves part way through an addition, written by hand: a last line cut short (in its numbers, or in
// its name, where what is left still reads as a line), the copy of its document made or half made, and lines of the
// clients' lists that name no line of theirs. No reader takes any of it, and the next addition numbers its document
// after the last whole line, in a line of its own, and replaces the copy left behind.
TEST_F(DocumentStoreTest, WhatAKilledAdditionLeftIsTakenByNoReaderAndTheNextAdditionStartsAfterIt) {
    const struct {
        const char* what;
        std::string tail;  // the bytes after the last whole line
    } cases[] = {
        {"cut in its numbers", "3\t7\t4147"},
        {"cut in its name", IndexLine(3, 7, "late.xhtml").substr(0, IndexLine(3, 7, "late.xhtml").size() - 4)},
        {"cut after its last byte but the end of line", IndexLine(3, 7, "late.xhtml").substr(
                                                           0, IndexLine(3, 7, "late.xhtml").size() - 1)},
        {"nothing cut", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_ / "Documents");
        std::string error;
        std::vector<documentstore::StoredDocument> added;
        ASSERT_TRUE(documentstore::AddAll({TextOf(7, "a.xhtml"), TextOf(8, "b.xhtml")}, &added, &error)) << error;
        const fs::path index = folder_ / "Documents" / "index.txt";
        const std::string whole = Slurp(index);
        std::ofstream(index, std::ios::binary | std::ios::app) << c.tail;
        // The copy the killed addition made for its document 3, and another it had begun for 4.
        fs::create_directories(folder_ / "Documents" / "000003");
        std::ofstream(folder_ / "Documents" / "000003" / "late.xhtml") << "half";
        fs::create_directories(folder_ / "Documents" / "000004");
        // Client 7's list: the offset the killed line would have had, one past the index, one inside a line, one
        // of client 8's line, a line cut short.
        const fs::path list = folder_ / "Documents" / "byclient" / "000000.txt";
        std::ofstream(list, std::ios::binary | std::ios::app)
            << "7\t" << whole.size() << "\n7\t99999\n7\t5\n7\t" << whole.find('\n') + 1 << "\n7\t1";

        std::vector<documentstore::StoredDocument> listed;
        ASSERT_TRUE(documentstore::List(0, &listed, &error)) << error;
        EXPECT_EQ(Names(listed), "a.xhtml,b.xhtml");
        ASSERT_TRUE(documentstore::List(7, &listed, &error)) << error;
        EXPECT_EQ(Names(listed), "a.xhtml");
        ASSERT_TRUE(documentstore::List(8, &listed, &error)) << error;
        EXPECT_EQ(Names(listed), "b.xhtml");
        EXPECT_EQ(documentstore::PathOf("000003-late.xhtml"), "");

        ASSERT_TRUE(documentstore::AddAll({TextOf(7, "late.xhtml"), TextOf(9, "c.xhtml")}, &added, &error)) << error;
        ASSERT_EQ(added.size(), 2u);
        EXPECT_EQ(added[0].number, 3u);
        // The lines written before, then the new ones, each on a line of its own.
        EXPECT_EQ(Slurp(index).substr(0, whole.size()), whole);
        EXPECT_EQ(Slurp(index).substr(whole.size(), 4), "3\t7\t");
        EXPECT_EQ(Slurp(folder_ / "Documents" / "000003" / "late.xhtml"), "late.xhtml");
        EXPECT_FALSE(fs::exists(folder_ / "Documents" / "000004" / "late.xhtml"));
        ASSERT_TRUE(documentstore::List(7, &listed, &error)) << error;
        EXPECT_EQ(Names(listed), "a.xhtml,late.xhtml");
        ASSERT_TRUE(documentstore::List(9, &listed, &error)) << error;
        EXPECT_EQ(Names(listed), "c.xhtml");
        ExpectStoreWhole(c.what);
    }
}

// A store an earlier version made (an index, no per-client lists) reads as it did; its next addition gives it the
// lists, after which each client's documents are the same read either way.
TEST_F(DocumentStoreTest, AStoreMadeBeforeTheClientListsReadsAsBeforeAndGetsThemAtItsNextAddition) {
    WriteEarlierStore(folder_, 200, 200);
    const auto listOf = [](std::uint32_t client) {
        std::vector<documentstore::StoredDocument> listed;
        std::string error;
        EXPECT_TRUE(documentstore::List(client, &listed, &error)) << error;
        return Names(listed);
    };
    EXPECT_EQ(listOf(64), "C64.xhtml");
    EXPECT_EQ(listOf(201), "");
    EXPECT_EQ(fs::path(documentstore::PathOf("000150-C150.xhtml")).filename(), "C150.xhtml");
    EXPECT_FALSE(fs::exists(folder_ / "Documents" / "byclient"));
    std::vector<documentstore::StoredDocument> added;
    std::string error;
    ASSERT_TRUE(documentstore::AddAll({TextOf(64, "again.xhtml"), TextOf(300, "new.xhtml")}, &added, &error)) << error;
    EXPECT_EQ(added[0].number, 201u);
    EXPECT_TRUE(fs::exists(folder_ / "Documents" / "byclient" / "complete"));
    EXPECT_EQ(listOf(64), "C64.xhtml,again.xhtml");
    EXPECT_EQ(listOf(63), "C63.xhtml");
    EXPECT_EQ(listOf(300), "new.xhtml");
    ExpectStoreWhole("after the lists were made");
    // Many added at once (past what is waited for one by one), across many clients' lists.
    std::vector<documentstore::NewFile> many;
    for (std::uint32_t c = 0; c < 100; ++c) many.push_back(TextOf(1000 + c * 70, "many" + std::to_string(c)));
    ASSERT_TRUE(documentstore::AddAll(many, &added, &error)) << error;
    EXPECT_EQ(added.back().number, 302u);
    EXPECT_EQ(listOf(1000 + 99 * 70), "many99");
    ExpectStoreWhole("after many were added at once");
    // Every document of the store found by its stored name, the first, the last and those between.
    for (std::uint32_t n : {1u, 2u, 64u, 65u, 127u, 199u, 200u}) {
        char stored[64];
        std::snprintf(stored, sizeof stored, "%06u-C%u.xhtml", n, n);
        EXPECT_EQ(Slurp(documentstore::PathOf(stored)), "C" + std::to_string(n) + ".xhtml") << n;
    }
    EXPECT_EQ(documentstore::PathOf("000150-C151.xhtml"), "");
}

// Adding a client's documents to the store and reading them back costs what the client has, not what the store
// holds: the same lines of the index taken apart, and a few kilobytes read, in a store of ten documents as in one of
// twenty thousand (whose index alone is over a megabyte). A stored name is found by halves: a few kilobytes.
TEST_F(DocumentStoreTest, AddingAndFindingAClientsDocumentsReadsWhatTheClientHasNotTheStore) {
    struct Cost {
        documentstore::ReadCount add;     // the look-up of the client's documents and the addition
        documentstore::ReadCount lookUp;  // the stored names looked up
        std::uintmax_t index = 0;
    };
    const auto measure = [&](std::uint32_t documents) {
        fs::remove_all(folder_ / "Documents");
        WriteEarlierStore(folder_, documents, 0);
        std::string error;
        std::vector<documentstore::StoredDocument> added;
        // The first addition makes the per-client lists: it reads the index once.
        EXPECT_TRUE(documentstore::AddAll({TextOf(1, "first.xhtml")}, &added, &error)) << error;
        Cost cost;
        documentstore::ClearIndexReads();
        const std::uint32_t client = 1000000;  // a client new to the store
        std::map<std::uint32_t, std::vector<documentstore::StoredDocument>> stored;
        EXPECT_TRUE(documentstore::ListOfClients({client}, &stored, &error)) << error;
        EXPECT_TRUE(stored[client].empty());
        EXPECT_TRUE(documentstore::AddAll({TextOf(client, "one.xhtml"), TextOf(client, "two.xhtml")}, &added, &error))
            << error;
        EXPECT_TRUE(documentstore::ListOfClients({client}, &stored, &error)) << error;
        EXPECT_EQ(Names(stored[client]), "one.xhtml,two.xhtml");
        for (const auto& d : stored[client]) EXPECT_EQ(Slurp(documentstore::PathOf(d)), d.name);
        cost.add = documentstore::IndexReads();
        documentstore::ClearIndexReads();
        for (const auto& d : stored[client]) EXPECT_EQ(Slurp(documentstore::PathOf(d.stored_name)), d.name);
        cost.lookUp = documentstore::IndexReads();
        cost.index = fs::file_size(folder_ / "Documents" / "index.txt");
        return cost;
    };
    const Cost small = measure(10);
    const Cost large = measure(20000);
    EXPECT_GT(large.index, 1000000u);
    EXPECT_EQ(large.add.lines, small.add.lines);
    EXPECT_LE(large.add.bytes, 8192u);
    EXPECT_GT(large.add.bytes, 0u);
    EXPECT_LE(large.lookUp.bytes, 2 * 24576u);
}

// Additions killed at each step of their writes (the copies, their syncs, the clients' lists, the index): the store
// stays readable, every document it lists has its file whole, each client's list agrees with the index, and the next
// addition goes on from it.
TEST_F(DocumentStoreTest, AKilledAdditionLeavesEveryListedDocumentWithItsFileAndTheStoreReadable) {
    // Three documents of two clients at a time, as the killed process adds them.
    const auto addThree = [](std::uint32_t client, const std::string& name) {
        std::vector<documentstore::StoredDocument> added;
        std::string error;
        return documentstore::AddAll({TextOf(client, name + "a"), TextOf(client + 64, name + "b"),
                                      TextOf(client, name + "c")},
                                     &added, &error);
    };
    // The steps of one addition to a store that has some, counted in a process of its own.
    long steps = 0;
    {
        ASSERT_TRUE(addThree(1, "first"));
        int counted[2];
        ASSERT_EQ(::pipe(counted), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            kq::KillAtTestWriteStep(0);
            const long taken = addThree(2, "counted") ? kq::TestWriteStepsTaken() : 0;
            ::_exit(::write(counted[1], &taken, sizeof taken) == sizeof taken ? 0 : 1);
        }
        ::close(counted[1]);
        ASSERT_EQ(::read(counted[0], &steps, sizeof steps), static_cast<ssize_t>(sizeof steps));
        ::close(counted[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_GT(steps, 0);
    }
    // Each step of an addition killed once (after zero to three whole additions of the round), and the first step
    // of the addition after it (at most 24 steps, spread evenly from the first to that one).
    const long points = std::min(steps + 1, 24L);
    for (long round = 1; round <= points; ++round) {
        const long step = points == steps + 1 ? round : 1 + steps * (round - 1) / (points - 1);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const auto add = [&](long k, const char* kind) {
                return addThree(std::uint32_t(round * 7 + k % 5 + 1),
                                "r" + std::to_string(round) + kind + std::to_string(k));
            };
            for (long k = 0; k < round % 4; ++k)
                if (!add(k, "k")) ::_exit(3);
            kq::KillAtTestWriteStep(step);
            for (long k = 0;; ++k)
                if (!add(k, "n")) ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "step " << step << ": an addition failed";
        ExpectStoreWhole("after the kill at step " + std::to_string(step));
        std::vector<documentstore::StoredDocument> added;
        std::string error;
        ASSERT_TRUE(documentstore::AddAll({TextOf(999, "after" + std::to_string(round))}, &added, &error)) << error;
        ExpectStoreWhole("after the addition that followed the kill at step " + std::to_string(step));
    }
}

}  // namespace
