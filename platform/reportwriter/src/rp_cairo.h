// cairo, loaded when the first PDF is drawn rather than with the program: most commands print nothing, and cairo
// with fontconfig and the libraries they bring would otherwise be found, mapped and relocated by every run.
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <string>

// The cairo calls the PDF renderer makes, each with cairo's own name and signature.
#define RP_CAIRO_FUNCTIONS(X)            \
    X(cairo_create)                      \
    X(cairo_destroy)                     \
    X(cairo_status)                      \
    X(cairo_set_source_rgb)              \
    X(cairo_set_line_width)              \
    X(cairo_move_to)                     \
    X(cairo_line_to)                     \
    X(cairo_rectangle)                   \
    X(cairo_stroke)                      \
    X(cairo_select_font_face)            \
    X(cairo_set_font_size)               \
    X(cairo_show_text)                   \
    X(cairo_show_page)                   \
    X(cairo_surface_status)              \
    X(cairo_surface_finish)              \
    X(cairo_surface_destroy)             \
    X(cairo_pdf_surface_create_for_stream) \
    X(cairo_pdf_surface_set_metadata)    \
    X(cairo_debug_reset_static_data)

namespace rp {
struct CairoCalls {
#define RP_CAIRO_MEMBER(name) decltype(&::name) name = nullptr;
    RP_CAIRO_FUNCTIONS(RP_CAIRO_MEMBER)
#undef RP_CAIRO_MEMBER
    void (*FcFini)() = nullptr;  // fontconfig's, loaded with cairo
};

// cairo's calls, loaded on the first use; nullptr (with the loader's reason in *why) when the library or one of its
// calls is not there. The answer is kept for the life of the process.
const CairoCalls* Cairo(std::string* why);
}  // namespace rp
