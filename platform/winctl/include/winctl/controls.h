// Window objects of the window-controls library over dialog controls: buttons, combo boxes, static text, tree and
// list views, fonts and image lists. Each wraps a window handle; the models behind them are in window.h.
#pragma once

#include <string>
#include <vector>

#include "winctl/window.h"

class wpc_WPID2 {
public:
    virtual ~wpc_WPID2() = default;
    HWND wpid() const { return window_; }
    // Binds the object to an existing control of a dialog; false when the dialog has no such control.
    bool attach(HWND dialog, int id);
    void attach(HWND window) { window_ = window; }
    void show(bool show);
    void enable(bool enable);
    void set_text(const std::string& text);
    std::string get_text() const;

protected:
    HWND window_ = nullptr;
};

class wpc_COMMCTRL {};

class wpc_BUTTON : public wpc_WPID2 {};

class wpc_STATIC : public virtual wpc_WPID2 {};
class wpc_STATIC_TEXT : public wpc_STATIC {};

class wpc_COMBO_DROPDOWNLIST : public virtual wpc_WPID2 {
public:
    int add_string(const std::string& text, LPARAM data = 0);
    void reset();
    int count() const;
    int get_selection() const;
    void set_selection(int index);
    std::string get_string(int index) const;
};

class wpc_TREEVIEW : public virtual wpc_WPID2, public wpc_COMMCTRL {
public:
    HTREEITEM insert(HTREEITEM parent, const std::string& text, LPARAM param);
    HTREEITEM selected() const;
    LPARAM param(HTREEITEM item) const;
    void select(HTREEITEM item);
    void expand(HTREEITEM item);
    void clear();
};

class wpc_LISTVIEW : public virtual wpc_WPID2, public wpc_COMMCTRL {
public:
    // Inserts a column at a position (0 puts it first).
    void insert_column(int position, const std::string& heading, int width);
    // Adds a row with its first cell; returns its index.
    int insert_row(const std::string& first_cell, LPARAM data = 0);
    void set_cell(int row, int column, const std::string& text);
    std::string get_cell(int row, int column) const;
    int row_count() const;
    int selected() const;
    // Selects one row (-1: none); the rows selected with it are let go.
    void select(int row);
    // Selects a row besides the selected one, as Ctrl+click does.
    void select_also(int row);
    // How many rows are selected.
    int selected_count() const;
    void delete_row(int row);
    void clear();
    LPARAM row_data(int row) const;
};

class wpc_FONT {
public:
    wpc_FONT(const char* face = "MS Shell Dlg", int size = 8, bool bold = false, bool italic = false,
             bool underline = false)
        : face_(face), size_(size), bold_(bold), italic_(italic), underline_(underline) {}
    const std::string& face() const { return face_; }
    int size() const { return size_; }
    bool bold() const { return bold_; }
    bool italic() const { return italic_; }
    bool underline() const { return underline_; }

private:
    std::string face_;
    int size_;
    bool bold_, italic_, underline_;
};

class wpc_IMAGELIST {
public:
    wpc_IMAGELIST(int width = 16, int height = 16, unsigned flags = 0, int initial = 0, int grow = 1)
        : width_(width), height_(height), flags_(flags), initial_(initial), grow_(grow) {}
    int add_strip(int bitmap_resource, unsigned transparent_colour);  // returns the image count
    int count() const { return count_; }

private:
    [[maybe_unused]] int width_, height_;
    [[maybe_unused]] unsigned flags_;
    [[maybe_unused]] int initial_, grow_;
    int count_ = 0;
};
