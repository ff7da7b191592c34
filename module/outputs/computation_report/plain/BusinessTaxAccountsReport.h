#pragma once
// The account mappings report (row 6 of the report table): for each account category of the client's chart, the
// accounts the business maps to it and then the accounts the chart maps by default, each account that is not part
// of the default mappings marked '*'.

#include <cstdint>
#include <vector>

#include "bustaxaccounts/ChartAccounts.h"
#include "reportwriter/rp.h"

// A default account of the category's group that the account-group table lacks; gathered per category.
struct UnmappedAccountNode {
    char description[256];
    std::int32_t account;
    std::int32_t sub_account;
    std::int32_t index;    // of the entry in the chart's list
    std::int32_t printed;  // 0 or 1
    UnmappedAccountNode* next;
};

// The category list of the run (ended by a line of group 0).
extern std::vector<MENU_LINE_WITH_HEADINGS> g_BusinessTaxCategoryList;
extern UnmappedAccountNode* g_UnmappedAccountList;
extern UnmappedAccountNode* g_UnmappedAccountCursor;
// 1 while the category's list has no node.
extern std::int32_t g_UnmappedAccountListEmpty;
// 1 until an account line marked '*' is printed.
extern std::int32_t g_AllAccountsInDefaultMappings;

// The row's entry: prepares its own report (the row names no output files) and prints it. The block is not read.
void RunBusinessTaxAccountsReport(RP_INIT_t* block);
// Prepares the report under `title`; 1 when it may print (the wrapper agreed and an output was chosen), else 0
// with the report ended.
int PrepareBusinessTaxAccountsReport(RP_INIT_t* block, const char* title);
// The page header of every page from the chart pass on; returns 0.
int PrintBusinessTaxAccountsHeader();
void PrintBusinessTaxAccountsBody();
// Mode 2 prints the business's own mapping of the category, mode 1 the chart's default mapping.
void PrintBusinessTaxAccountCategory(int index, int mode);
// 1 when the account is in the group of the account-group table (the first 15 rows on a version-2 chart, the first
// 9 otherwise), else 0.
int IsAccountInAccountGroup(std::int32_t account, std::int32_t subAccount, std::int32_t group);
// 1 when the account is in the chart's default list of the category's group, else 0.
int LoadBusinessTaxAccountList(int index, std::int32_t account, std::int32_t subAccount);
// Builds g_UnmappedAccountList for the category.
void PrintBusinessTaxAccounts(int index);
void FreeBusinessTaxAccountList();
void PrintDefaultMappingNote();
