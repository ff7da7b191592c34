// The electronic-return library: the one object through which the page fillers hand each value of an electronic
// CT600 to the return, element by element under its parent. Every write is recorded in order (operation, parent,
// element, value), which is what the return is built from: WriteReturn gathers the writes through the element map
// into the CT-2014 return, in the schema's order and forms, wraps it in its GovTalk message with its IRmark and
// writes it into the return's folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _xmlNode;  // an element of the XML the library writes

// One recorded write. `value` is the text as given, the integer or flag in decimal, the money with two decimals.
struct ElectronicReturnWrite {
    std::string operation;  // "BeginGroup", "SetIntegerElement", "SetFlagElement", "SetMoneyElement", "SetTextElement"
    std::string parent;
    std::string element;
    std::string value;
    bool operator==(const ElectronicReturnWrite&) const = default;
};

// A file that goes with the return.
struct AttachmentRecord {
    std::string path;
    std::string unused1;  // always empty
    std::string unused2;  // always empty
    std::int32_t kind = 0;    // 2 accounts, 1 computation, 0 optional PDF
    std::int32_t format = 0;  // 1 iXBRL, 0 PDF
    std::uint8_t reserved = 0;
};

// A calendar date as the gateway details take it.
struct SYSTEMTIME {
    std::uint16_t wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0, wHour = 0, wMinute = 0, wSecond = 0,
                  wMilliseconds = 0;
};

// The channel version the return declares; the filing checks refuse returns of an older one.
inline constexpr const char* kElectronicReturnChannelVersion = "11.9.0.0";
// The first day a CT-2014 return may cover; an earlier return keeps the module's own element names.
inline constexpr int kCT2014FirstYear = 2015, kCT2014FirstMonth = 4, kCT2014FirstDay = 1;

class CElectronicTaxReturnDataAccess {
public:
    virtual ~CElectronicTaxReturnDataAccess() = default;
    // The one library object.
    static CElectronicTaxReturnDataAccess& instance();

    // Starts a new return (kind 1, the CT600): the writes, attachments and gateway details are emptied.
    virtual bool StartReturn(int kind);
    // Opens a group: the rows written next name it as their parent.
    virtual void BeginGroup(const std::string& group);
    virtual void SetIntegerElement(const std::string& parent, const std::string& element, int value);
    virtual void SetFlagElement(const std::string& parent, const std::string& element, int value);
    virtual void SetMoneyElement(const std::string& parent, const std::string& element, double value);
    virtual void SetTextElement(const std::string& parent, const std::string& element, const std::string& text);
    // Adds a file that goes with the return. A CT-2014 return carries each in its AttachedFiles, base64-encoded:
    // the iXBRL computations, then the iXBRL accounts, in its XBRL submission; each PDF as an attachment of its
    // kind (accounts, computations or other). An earlier return carries none.
    virtual void AddAttachment(const AttachmentRecord* attachment);
    // The gateway and envelope details. The password is taken to authenticate a transmission and is never written
    // into the return, its file or any log.
    virtual bool SetGatewayDetails(const std::string& senderId, const std::string& password,
                                   const std::string& taxReference, const std::string& channelUri,
                                   const SYSTEMTIME* periodStart, std::uint32_t gatewayTest, std::uint8_t testReturn,
                                   const std::string& email);
    virtual void SetChannelTimestamp(const std::string& timestamp);
    // Writes the return as <folder>/<name>.xml with the stylesheet named in it; gives back its IRmark and its XML.
    // False, with nothing written, when a write has no place in the return (LastError names it) or the file
    // cannot be written.
    virtual bool WriteReturn(const std::string& folder, const std::string& name, const std::string& stylesheet,
                             std::string& irmark, std::string& xml);
    // Removes a generated return, named with or without ".xml".
    virtual void DeleteReturn(const std::string& folder, const std::string& fileName);

    // The writes recorded since the last Clear, in order.
    const std::vector<ElectronicReturnWrite>& Writes() const { return writes_; }
    const std::vector<AttachmentRecord>& Attachments() const { return attachments_; }
    // Every call of the library since the last StartReturn, in order: "StartReturn 1", "SetChannelTimestamp",
    // "SetGatewayDetails", "AddAttachment", "WriteReturn", "DeleteReturn", and each write as
    // "<operation> <parent>/<element>".
    const std::vector<std::string>& Calls() const { return calls_; }
    void Clear() {
        writes_.clear();
        amounts_.clear();
    }
    // Why the last WriteReturn failed; empty after one that succeeded.
    const std::string& LastError() const { return last_error_; }
    // Lines the last WriteReturn logged: every dropped write with its reason, every instruction taken.
    const std::vector<std::string>& Log() const { return log_; }
    // Whether the last written return kept the module's own names (a return before the CT-2014 return).
    bool WroteEarlierReturn() const { return earlier_return_; }
    // Whether the password given with the gateway details was set (the password itself is never handed out).
    bool HasPassword() const { return has_password_; }

private:
    // Records a write; `amount` is the money as given (0 for the other writes).
    void Record(ElectronicReturnWrite write, double amount);
    bool BuildMessage(std::string* xml);
    // The attached files at the end of the CT-2014 return (`ret` its CompanyTaxReturn element); false with the
    // reason in last_error_ when a file cannot be read or its name cannot go into the return.
    bool EmbedAttachments(_xmlNode* ret);

    std::vector<ElectronicReturnWrite> writes_;
    // The amount of each write as given, one per write: a whole-pound element of the return is rounded from it,
    // not from its text in pence.
    std::vector<double> amounts_;
    std::vector<AttachmentRecord> attachments_;
    std::vector<std::string> calls_;
    std::string sender_id_, tax_reference_, channel_uri_, email_, timestamp_;
    SYSTEMTIME period_start_{};
    // The password itself is not kept: nothing here sends the return, and a password kept in clear for the rest of
    // the run is one a crash or a look at the process's memory could give away.
    bool has_password_ = false;
    std::uint32_t gateway_test_ = 0;
    std::uint8_t test_return_ = 0;
    std::string last_error_;
    std::vector<std::string> log_;
    bool earlier_return_ = false;
};
