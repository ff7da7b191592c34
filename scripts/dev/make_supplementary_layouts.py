#!/usr/bin/env python3
"""Writes the layouts of the CT600's supplementary pages (CT600A to CT600L, data/layouts/29.layout to 37.layout,
50.layout, 53.layout and 51.layout, and the CT600G of Northern Ireland, 52.layout) in the style of the main return's
layout (38.layout): full A4 pages, each part under its heading, every box on its own line with its number and
caption at the left and the box at the right (a tick at column 95, an amount at 76, a date at 86), lists as tables
under their column headings, and the form's foot at the page's foot. Every box carries the number HMRC's page gives
it (the names of HMRC's business rules: A15, C10, I30, L45); a box HMRC's page of today does not have carries its
caption alone.

usage: make_supplementary_layouts.py OUT_DIR        (run by hand; the output is checked in)

Every page is built from a list of items (headings, notes, captioned boxes, rows of boxes, tables) by one page
builder, which places them one under another and spreads what room is left over the gaps between them, so that a
page runs down to the main return's last line (LAST_ROW) whatever it holds. Corrections belong in the page tables
below, never in the output. The box ids are those the box fetchers ask for (module/outputs/ct600/CT600*.cpp); the
layout's reader (reportwriter/taxi.h) describes the lines written."""
import os
import sys

COLUMNS = 96        # characters across a facsimile page
LAST_ROW = 66       # the last line the main return's pages use; the foot goes two lines under the layout's last
MIN_LAST_ROW = 44   # a page whose items end above this line is too thin to pass for a full page

# Where a box of each kind stands at the page's right and how wide it is.
RIGHT = {'money': (76, 20), 'pounds': (82, 14), 'date': (86, 10), 'tick': (95, 1)}


def wrapped(text, room):
    """The lines the report writer breaks a caption or note into (reportwriter's Wrapped)."""
    rows, row = [], ''
    for word in text.split(' '):
        if not word:
            continue
        if row and len(row) + 1 + len(word) > room:
            rows.append(row)
            row = ''
        row = row + ' ' + word if row else word
        if len(row) > room:
            rows.append(row[:room])
            row = ''
    if row or not rows:
        rows.append(row)
    return rows


def quoted(text):
    assert '"' not in text, text
    return '"' + text + '"'


class Item:
    """Something placed on a page: its height in lines, the lines of the layout it writes at a row, and the extra
    blank lines it wants above it (a heading stands apart from what comes before)."""
    space_before = 0

    def height(self):
        raise NotImplementedError

    def lines(self, page, row):
        raise NotImplementedError


class Heading(Item):
    space_before = 1

    def __init__(self, text):
        self.text = text

    def height(self):
        return 1

    def lines(self, page, row):
        return ['heading %d 0 %d %s' % (page, row, quoted(self.text))]


class Note(Item):
    def __init__(self, text, x=0, width=COLUMNS):
        self.text, self.x, self.width = text, x, width

    def height(self):
        return len(wrapped(self.text, self.width))

    def lines(self, page, row):
        return ['text %d %d %d %d %s' % (page, self.x, row, self.width, quoted(self.text))]


class Texts(Item):
    """Notes side by side on one line, each (x, width, text): the headings of boxes that stand in columns."""

    def __init__(self, *texts):
        self.texts = texts

    def height(self):
        return max(len(wrapped(t, w)) for _, w, t in self.texts)

    def lines(self, page, row):
        return ['text %d %d %d %d %s' % (page, x, row, w, quoted(t)) for x, w, t in self.texts]


class Cell:
    """A box of a row: its id, column, width, kind and caption (at column cx, broken into lines of cw, or none)."""

    def __init__(self, box, x, width, kind=None, caption=None, cx=None, cw=None, lines=1):
        self.box, self.x, self.width, self.kind, self.caption = box, x, width, kind, caption
        self.cx, self.cw, self.count = cx, cw, lines

    def height(self):
        caption = len(wrapped(self.caption, self.cw)) if self.caption and self.cx is not None else 0
        return max(self.count, caption)

    def line(self, page, row):
        parts = ['box', str(self.box), str(page), str(self.x), str(row), str(self.width)]
        if self.count != 1:
            parts.append(str(self.count))
        if self.kind:
            parts.append(self.kind)
        if self.caption:
            parts.append(quoted(self.caption))
            if self.cx is not None:
                parts += [str(self.cx), str(self.cw)]
        return ' '.join(parts)


class Row(Item):
    """Boxes side by side on one line (with their captions beside them)."""

    def __init__(self, *cells):
        self.cells = cells

    def height(self):
        return max(c.height() for c in self.cells)

    def lines(self, page, row):
        return [c.line(page, row) for c in self.cells]


def Field(box, caption, kind=None, width=None, lines=1):
    """A box at the page's right with its number and caption at the left, as the main return has them."""
    if kind in RIGHT and width is None:
        x, width = RIGHT[kind]
    else:
        width = width or 20
        x = COLUMNS - width
    return Row(Cell(box, x, width, kind, caption, 0, x - 4 if kind != 'tick' else 91, lines))


def Tick(box, caption):
    return Field(box, caption, 'tick')


def Money(box, caption):
    return Field(box, caption, 'money')


class Table(Item):
    """A list: column headings over rows of boxes. `columns` are (heading, width, kind[, lines]); `rows` the box
    ids of each row, one per column (None where a row has no box in that column). The columns stand side by side
    from column x, two blanks between two, unless `at` gives their columns. A row takes its tallest box and a blank
    line under it."""

    def __init__(self, columns, rows, x=0, at=None, labels=None, label_width=4):
        self.columns = [c if len(c) == 4 else (c[0], c[1], c[2], 1) for c in columns]
        self.rows, self.labels, self.label_width = rows, labels, label_width
        self.least_spacing = self.spacing = max(c[3] for c in self.columns) + 1
        if at is None:
            at, pos = [], x
            for _, width, _, _ in self.columns:
                at.append(pos)
                pos += width + 2
        assert at[-1] + self.columns[-1][1] <= COLUMNS, columns
        self.at = at

    def heading_height(self):
        return max(len(wrapped(c[0], c[1])) for c in self.columns)

    def height(self):
        return self.heading_height() + self.spacing * len(self.rows) - 1

    def lines(self, page, row):
        out = []
        for (heading, width, _, _), x in zip(self.columns, self.at):
            if heading:
                out.append('text %d %d %d %d %s' % (page, x, row, width, quoted(heading)))
        first = row + self.heading_height()
        for r, label in enumerate(self.labels or []):
            out.append('text %d 0 %d %d %s' % (page, first + r * self.spacing, self.label_width, quoted(label)))
        for r, ids in enumerate(self.rows):
            for (_, width, kind, count), x, box in zip(self.columns, self.at, ids):
                if box is not None:
                    out.append(Cell(box, x, width, kind, lines=count).line(page, first + r * self.spacing))
        return out


def CompanyInformation(name=120, reference=121, start=122, end=123):
    """The company information that opens a form: its name, tax reference and the period the pages cover."""
    return [Heading('Company information'),
            Field(name, 'Company name', width=60),
            Field(reference, 'Tax reference', width=14),
            Row(Cell(start, 36, 10, 'date', 'Period covered by these supplementary pages from', 0, 34),
                Cell(end, 86, 10, 'date', 'to', 50, 34))]


def ReturnIdentification():
    """Nothing: HMRC's supplementary pages carry no IRmark or return identification, but head every page with the
    company's name and tax reference (PageHeading)."""
    return None


# The boxes of the heading of page N: the company's name (HEADING_NAME + N) and its tax reference
# (HEADING_REFERENCE + N), filled on every page by the heading's box group (callback 90).
HEADING_NAME = 1240
HEADING_REFERENCE = 1260


class PageHeading(Item):
    """The company's name and, on the line under it, its tax reference, at the head of every page as HMRC heads its
    pages."""

    def __init__(self, page):
        self.page = page

    def height(self):
        return 2

    def lines(self, page, row):
        return [Cell(HEADING_NAME + self.page, 16, 60, None, 'Company name', 0, 14).line(page, row),
                Cell(HEADING_REFERENCE + self.page, 16, 14, None, 'Tax reference', 0, 14).line(page, row + 1)]


class Page:
    def __init__(self, number, title, items):
        self.number, self.title = number, title
        self.items = [PageHeading(number)] + [i for i in items if i is not None]

    def lines(self):
        """The page's items, one under another from line 2 (the title stands on line 0): each item a blank line
        under the one before (two under it for a heading), and the room left to LAST_ROW shared out over the gaps,
        a line at a time, so that the page ends on LAST_ROW unless it holds too little to be spread that far (a
        list's rows go further apart where that takes at most half the room). A box whose caption goes above it
        takes that line too."""
        items = self.items
        if len(items) == 1:
            return items[0].lines(self.number, 2)  # a page without boxes of its own: its title and heading alone
        top = [1 if isinstance(i, Row) and any(c.caption and c.cx is None for c in i.cells) else 0 for i in items]
        gaps = []
        for k, item in enumerate(items):
            gaps.append(0 if k == 0 else 1 + item.space_before + top[k])
        natural = 2 + top[0] + sum(i.height() for i in items) + sum(gaps) - 1
        if natural > LAST_ROW:
            sys.exit('page %d of %s runs to line %d, below line %d' % (self.number, self.title, natural, LAST_ROW))
        slack = LAST_ROW - natural
        # A list's rows a line further apart, up to two lines more than they need, while the room allows, the
        # longest list first.
        tables = sorted((i for i in items if isinstance(i, Table)), key=lambda t: -len(t.rows))
        grown = True
        while grown:
            grown = False
            for table in tables:
                if table.spacing < table.least_spacing + 2 and len(table.rows) <= slack:
                    slack -= len(table.rows)
                    table.spacing += 1
                    grown = True
        # One line more for each gap in turn, the headings' gaps first, a heading's gap taking at most four lines
        # more and any other gap two, until the page reaches LAST_ROW or every gap has what it may take.
        order = [k for k in range(1, len(items)) if items[k].space_before] + \
                [k for k in range(1, len(items)) if not items[k].space_before]
        extra = dict.fromkeys(order, 0)
        while slack > 0:
            takers = [k for k in order if extra[k] < (4 if items[k].space_before else 2)]
            if not takers:
                break
            # Fewer lines than takers: every so many of them, so the page keeps an even step.
            if slack < len(takers):
                takers = [takers[i * len(takers) // slack] for i in range(slack)]
            for k in takers:
                extra[k] += 1
                gaps[k] += 1
                slack -= 1
        out, row = [], 2 + top[0]
        for k, item in enumerate(items):
            row += gaps[k]
            out += item.lines(self.number, row)
            row += item.height()
        if row - 1 < MIN_LAST_ROW:
            sys.exit('page %d of %s ends on line %d: give it more of the form' % (self.number, self.title, row - 1))
        return out


def check_overlaps(name, lines):
    """Stops when two things of a page share a place on a line (a caption running into its box, two columns
    side by side too wide), or a thing runs off the page's right edge."""
    taken = {}
    for line in lines:
        parts = line.split(' ')
        kind = parts[0]
        places = []
        if kind in ('text', 'heading'):
            page, x, y = int(parts[1]), int(parts[2]), int(parts[3])
            text = line.split('"')[1]
            width = int(parts[4]) if kind == 'text' else len(text)
            places = [(y + k, x, len(part)) for k, part in enumerate(wrapped(text, width))]
        elif kind == 'box':
            page, x, y, width = int(parts[2]), int(parts[3]), int(parts[4]), int(parts[5])
            count = int(parts[6]) if len(parts) > 6 and parts[6].isdigit() else 1
            places = [(y + k, x, width) for k in range(count)]
            tail = line.split('"')
            if len(tail) == 3 and tail[2].strip():
                cx, cw = (int(v) for v in tail[2].split())
                places += [(y + k, cx, len(part)) for k, part in enumerate(wrapped(tail[1], cw))]
        else:
            continue
        for row, x, width in places:
            if x + width > COLUMNS:
                sys.exit('%s: runs off the page: %s' % (name, line))
            for other_x, other_w, other in taken.get((page, row), []):
                if x < other_x + other_w and other_x < x + width:
                    sys.exit('%s: these overlap on line %d:\n  %s\n  %s' % (name, row, other, line))
            taken.setdefault((page, row), []).append((x, width, line))


def write_layout(path, heading, name, foot, title, pages, callbacks):
    lines = ['# %s: pages, their box groups (callback numbers of the CT600 callback table) and boxes' % heading,
             '# Written by scripts/dev/make_supplementary_layouts.py: correct its tables, never this file.',
             '# box ID PAGE X Y WIDTH [LINES] [KIND] ["CAPTION" [CX CWIDTH]]; heading, text and foot lines '
             '(reportwriter/taxi.h)',
             'layout ' + name,
             'foot %s %s' % (quoted(foot[0]), quoted(foot[1]))]
    for p in pages:
        lines.append('page %d %s page %d - %s' % (p.number, name.upper(), p.number, title))
    for number, page in callbacks:
        lines.append('callback %d %d' % (number, page))
    body = []
    for p in pages:
        body += p.lines()
    check_overlaps(path, body)
    lines += body
    with open(path, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')


# ---- CT600A: loans to participators by close companies ----------------------------------------------------------

def repayment_table(box, name, repaid, released, date, rows=6):
    """A list of repayments, its columns numbered as HMRC's box `box` numbers them (A25A to A25D)."""
    return Table([(box + 'A Name of participator or associate', 30, None), (box + 'B Amount repaid', 20, 'money'),
                  (box + 'C Amount released or written off', 20, 'money'),
                  (box + 'D Date of repayment, release or write-off', 20, 'date')],
                 [[name + r, repaid + r, released + r, date + r] for r in range(rows)], at=[0, 32, 54, 76])


CT600A = [
    Page(1, 'Loans to participators by close companies', [
        ReturnIdentification(),
        Note('Close companies complete these pages when they have made loans or advances to participators or their '
             'associates, or have entered into arrangements that confer a benefit on them, in the return period. '
             'The figures carry to the CT600: box A80 to box 480.'),
        *CompanyInformation(),
        Heading('Part 1 Loans made during the return period'),
        Tick(124, 'A5 Put an X in box A5 if loans made during the return period have been repaid, released or '
                  'written off before the end of the period'),
        Table([('A10A Name of participator or associate', 60, None), ('A10B Amount of loan', 20, 'money')],
              [[126 + r, 132 + r] for r in range(5)], at=[0, 76]),
        Tick(138, 'Put an X in this box if the list continues on a separate sheet'),
        Money(137, 'A15 Total of loans in Part 1'),
        Money(139, 'A20 Tax chargeable on loans: A15 multiplied by the rate of tax'),
    ]),
    Page(2, 'Loans to participators by close companies', [
        Heading('Part 2 Relief for loans repaid, released or written off within nine months of the period end'),
        Note('Complete Part 2 for loans made in the return period that were repaid, released or written off after '
             'the end of the period but within nine months of it.'),
        repayment_table('A25', 203, 210, 218, 226),
        Tick(232, 'Put an X in this box if the list continues on a separate sheet'),
        Row(Cell(216, 32, 20, 'money', 'A30 Total amount repaid', 0, 30)),
        Row(Cell(224, 54, 20, 'money', 'A35 Total amount released or written off', 0, 50)),
        Money(233, 'A40 Total of boxes A30 and A35'),
        Money(234, 'A45 Relief due: A40 multiplied by the rate of tax'),
    ]),
    Page(3, 'Loans to participators by close companies', [
        Heading('Part 3 Relief for loans repaid, released or written off later, where relief is due now'),
        Note('Complete Part 3 for loans, made in this or an earlier period, repaid, released or written off more '
             'than nine months after the end of the period in which they were made, where the relief is due now.'),
        Tick(330, 'Loans made during the return period'),
        repayment_table('A50', 335, 342, 350, 358),
        Tick(364, 'Put an X in this box if the list continues on a separate sheet'),
        Row(Cell(348, 32, 20, 'money', 'A55 Total amount repaid', 0, 30)),
        Row(Cell(356, 54, 20, 'money', 'A60 Total amount released or written off', 0, 50)),
        Money(365, 'A65 Total of boxes A55 and A60'),
        Money(366, 'A70 Relief due now: A65 multiplied by the rate of tax'),
    ]),
    Page(4, 'Loans to participators by close companies', [
        Heading('Part 4 Other information'),
        Money(440, 'A75 Total of all loans outstanding at the end of the return period, including loans made in '
                   'earlier periods'),
        Money(441, 'A80 Tax payable on loans to participators: box A20 minus boxes A45 and A70'),
        Heading('Notes on completing these pages'),
        Note('Box A5: put an X in box A5 when a loan made in the period was repaid, released or written off before '
             'its end. Part 1 lists the loans made in the period that are outstanding at its end: what was repaid, '
             'released or written off before then is not listed there and bears no tax.'),
        Note('Box A20: the tax chargeable is the total in box A15 at the rate for loans made on the dates the loans '
             'were made.'),
        Note('Part 2: amounts repaid, released or written off after the end of the period and within nine months of '
             'it reduce the tax chargeable on the loans made in the period.'),
        Note('Part 3: relief for amounts repaid, released or written off later is due nine months after the end of '
             'the period in which the repayment, release or write-off took place; list here only amounts whose '
             'relief is due now.'),
        Note('Boxes A45 and A70: the relief is the amount in box A40 or A65 at the rate at which tax was charged on '
             'the loan.'),
        Note('A list longer than its part continues on a separate sheet, headed with the company\'s name and tax '
             'reference and the part it continues; put an X in the part\'s box for a separate sheet.'),
        Note('Box A80: copy the figure to box 480 of the CT600; when box A70 is completed, put an X in box 485.'),
    ]),
]

# ---- CT600C: group and consortium --------------------------------------------------------------------------------

def group_table(first, rows, name_caption, amount_caption, step=4, box=''):
    """A group relief list: company, accounting period, tax reference and amount, `step` ids apart a row; the
    columns numbered as HMRC's box `box` numbers them (C5A to C5D), or not at all."""
    number = (lambda letter: box + letter + ' ') if box else (lambda letter: '')
    return Table([(number('A') + name_caption, 30, None), (number('B') + 'Accounting period', 24, None),
                  (number('C') + 'Tax reference', 16, None), (number('D') + amount_caption, 18, 'money')],
                 [[b, b + 1, b + 2, b + 3] for b in first], at=[0, 32, 58, 78])


def Declaration(name, reference, start, end, numbers):
    """The company surrendering relief, as a consent to a surrender states it: its name, tax reference and the
    accounting period, numbered as HMRC numbers them (`numbers`: the name's, the reference's, from and to)."""
    n = numbers
    return [Field(name, n[0] + ' Company name', width=60),
            Field(reference, n[1] + ' Tax reference', width=14),
            Row(Cell(start, 36, 10, 'date', n[2] + ' Accounting period from', 0, 34),
                Cell(end, 86, 10, 'date', n[3] + ' to', 50, 34))]


CT600C = [
    Page(1, 'Group and consortium', [
        ReturnIdentification(),
        Note('Complete these pages when the company claims or surrenders group or consortium relief for the return '
             'period, or for losses carried forward.'),
        *CompanyInformation(),
        Heading('Part 1 Claims to group relief'),
        group_table([128, 132, 136, 140, 144], 5, 'Name of surrendering company', 'Amount claimed', box='C5'),
        Tick(157, 'Put an X in this box if the list continues on a separate sheet'),
        Money(156, 'C10 Total group relief claimed'),
        Tick(158, 'C15 Put an X in box C15 if the claim is for losses of a permanent establishment of a '
                  'non-resident company'),
        Tick(165, 'Put an X in this box if the claim is a consortium claim'),
        Heading('Authorisation of the claim under a simplified arrangement'),
        Field(161, 'C30 Name of the authorised company', width=40),
        Field(160, 'C35 Name of the person authorised', width=40),
        Field(163, 'C40 Status', width=40),
    ]),
    Page(2, 'Group and consortium', [
        Heading('Part 2 Amounts surrendered as group relief'),
        Note('Amounts available for surrender'),
        Money(224, 'C45 Trading losses'),
        Money(281, 'C46 Trading losses of a Northern Ireland trade included in box C45'),
        Money(225, 'C50 Excess non-trade capital allowances'),
        Money(226, 'C55 Non-trading deficits on loan relationships'),
        Money(228, 'C60 Excess charges over profits'),
        Money(280, 'C65 Excess of UK property business losses over profits'),
        Money(229, 'C70 Excess of management expenses over profits'),
        Money(227, 'C75 Non-trading losses on intangible fixed assets'),
        Money(230, 'C80 Total available for surrender'),
        group_table([235, 239, 243, 247, 251], 5, 'Name of claimant company', 'Amount surrendered', box='C85'),
        Tick(256, 'Put an X in this box if the list continues on a separate sheet'),
        Money(255, 'C90 Total group relief surrendered'),
        Heading('Consent to the surrender'),
        *Declaration(220, 221, 222, 223, ['C95', 'C100', 'C105', 'C110']),
        Field(259, 'C115 Name of the person consenting', width=40),
        Field(258, 'C120 Status', width=40),
    ]),
    Page(3, 'Group and consortium', [
        Heading('Part 3 Claims to group relief for carried-forward losses'),
        group_table([335, 339, 343, 347, 351], 5, 'Name of surrendering company', 'Amount claimed', box='C125'),
        Tick(356, 'Put an X in this box if the list continues on a separate sheet'),
        Money(355, 'C130 Total group relief for carried-forward losses claimed'),
        Tick(358, 'C135 Put an X in box C135 if the claim is for losses of a non-resident company'),
        Tick(359, 'C140 Put an X in box C140 if copies of the notices of consent are attached'),
        Heading('Authorisation of the claim under a simplified arrangement'),
        Field(361, 'C145 Name of the authorised company', width=40),
        Field(360, 'C150 Name of the person authorised', width=40),
        Field(362, 'C155 Status', width=40),
        Heading('Notes'),
        Note('Box C130: copy the total to box 312 of the CT600.'),
        Note('A list longer than the part holds continues on a separate sheet headed with the company\'s name and '
             'tax reference; put an X in the box for a separate sheet.'),
    ]),
    Page(4, 'Group and consortium', [
        Heading('Part 4 Amounts of carried-forward losses surrendered as group relief'),
        Note('Amounts available for surrender'),
        Money(424, 'C160 Trading losses'),
        Money(425, 'C161 Trading losses of a Northern Ireland trade included in box C160'),
        Money(426, 'C165 Non-trading deficits on loan relationships'),
        Money(427, 'C170 UK property business losses'),
        Money(428, 'C175 Management expenses'),
        Money(429, 'C180 Non-trading losses on intangible fixed assets'),
        Money(430, 'C185 Total available for surrender'),
        group_table([435, 439, 443, 447, 451], 5, 'Name of claimant company', 'Amount surrendered', box='C190'),
        Tick(456, 'Put an X in this box if the list continues on a separate sheet'),
        Money(455, 'C195 Total carried-forward losses surrendered'),
        Heading('Consent to the surrender'),
        *Declaration(420, 421, 422, 423, ['C200', 'C205', 'C210', 'C215']),
        Field(459, 'C220 Name of the person consenting', width=40),
        Field(458, 'C225 Status', width=40),
    ]),
]

# ---- CT600B: controlled foreign companies ------------------------------------------------------------------------

CFC_ROWS = [str(r + 1) for r in range(12)]

CT600B = [
    Page(1, 'Controlled foreign companies', [
        ReturnIdentification(),
        Note('Complete these pages when the company has an interest in a controlled foreign company (CFC) whose '
             'chargeable profits are apportioned to it. Page 2 lists each CFC and page 3 works out the CFC charge; '
             'the totals of page 3 come to this page.'),
        *CompanyInformation(),
        Heading('Totals of the CFCs listed on pages 2 and 3'),
        Money(366, 'B10 Total tax on chargeable profits: total of column B5F'),
        Money(379, 'B15 Total creditable tax: total of column B5G'),
        Money(392, 'B20 Total reliefs in terms of tax: total of column B5H'),
        Money(3005, 'B25 Total ACT as restricted: total of column B5I'),
        Money(3018, 'B30 Total CFC charge due: total of column B5J'),
        Money(3200, 'Bank levy'),
        Heading('Notes'),
        Note('Box B30: the CFC charge due goes to the CT600 with the tax chargeable.'),
        Note('A company with more than twelve CFCs continues the lists of pages 2 and 3 on further copies of those '
             'pages, the rows numbered on from 13.'),
    ]),
    Page(2, 'Controlled foreign companies', [
        Heading('Controlled foreign companies'),
        Note('One row for each CFC, numbered 1 to 12 in the same order on this page and on page 3.'),
        Table([('B5A Name of CFC', 32, None), ('B5B Territory of residence', 22, None), ('B5C Exemption', 20, None),
               ('B5D Percentage of apportionment', 12, None)],
              [[220 + r, 232 + r, 244 + r, 330 + r] for r in range(12)], at=[4, 38, 62, 84], labels=CFC_ROWS),
        Tick(256, 'Put an X in this box if the list continues on a further copy of this page'),
    ]),
    Page(3, 'Controlled foreign companies', [
        Heading('CFC charge'),
        Note('The rows follow those of page 2. Column B5J is column B5F minus columns B5G, B5H and B5I.'),
        Table([('B5E Chargeable profits', 13, 'money'), ('B5F Tax on chargeable profits', 13, 'money'),
               ('B5G Creditable tax', 13, 'money'), ('B5H Reliefs in terms of tax', 13, 'money'),
               ('B5I ACT as restricted', 13, 'money'), ('B5J Tax chargeable', 13, 'money')],
              [[342 + r, 354 + r, 367 + r, 380 + r, (393 + r) if r < 7 else (3000 + r - 7), 3006 + r]
               for r in range(12)], x=4, labels=CFC_ROWS),
        Tick(3019, 'Put an X in this box if the list continues on a further copy of this page'),
    ]),
]

# ---- CT600D: insurance ----------------------------------------------------------------------------------------

CT600D = [
    Page(1, 'Insurance', [
        ReturnIdentification(),
        Note('Insurance companies complete this page with the company tax return for the period covered by the '
             'supplementary pages.'),
        *CompanyInformation(),
        Heading('Declaration'),
        Note('The company confirms that, for the period covered by these supplementary pages, it has obtained or '
             'completed every certificate, document, undertaking and declaration that its insurance business '
             'requires it to hold.'),
        Tick(124, 'Put an X in this box if the company has obtained or completed all the certificates, documents, '
                  'undertakings and declarations'),
    ]),
]

# ---- CT600E: charities and community amateur sports clubs ---------------------------------------------------------

CT600E = [
    Page(1, 'Charities and community amateur sports clubs', [
        ReturnIdentification(),
        Note('Charities and community amateur sports clubs (CASCs) complete these pages when they claim exemption '
             'from tax on all or part of their income and gains.'),
        *CompanyInformation(),
        Heading('Claim to exemption'),
        Field(125, 'E5 Charity or CASC repayment reference', width=20),
        Field(127, 'E10 Charity Commission registration number, or OSCR number', width=20),
        Tick(128, 'E15 Put an X in box E15 if the company was a charity or CASC for the whole or part of the period '
                  'and is claiming exemption'),
        Tick(129, 'E20 Put an X in box E20 if all income and gains are exempt from tax and have been applied for '
                  'charitable or qualifying purposes only'),
        Tick(130, 'E25 Put an X in box E25 if some income and gains are not exempt from tax, or have not been '
                  'applied for charitable or qualifying purposes only'),
        Heading('Declaration'),
        Note('The claim to exemption is made by the person named below on behalf of the charity or CASC.'),
        Field(134, 'E30 Name', width=40),
        Field(136, 'E40 Date', width=12),
        Field(138, 'E35 Status', width=40),
    ]),
    Page(2, 'Charities and community amateur sports clubs', [
        Heading('Repayments'),
        Note('Income tax deducted from the charity\'s or CASC\'s income, and transitional relief, repaid for the '
             'period.'),
        Texts((56, 18, 'Income tax'), (76, 20, 'Transitional relief')),
        Row(Cell(340, 56, 18, 'money', 'Amount already claimed', 0, 52), Cell(344, 76, 20, 'money')),
        Row(Cell(341, 56, 18, 'money', 'Total repayment', 0, 52), Cell(345, 76, 20, 'money')),
        Row(Cell(342, 56, 18, 'money', 'Further repayment due', 0, 52), Cell(346, 76, 20, 'money')),
        Row(Cell(343, 56, 18, 'money', 'Amount overclaimed', 0, 52), Cell(347, 76, 20, 'money')),
        Tick(363, 'E45 Put an X in box E45 if tax was over claimed during the period'),
        Heading('Notes'),
        Note('Amount already claimed: the repayments claimed for the period before this return.'),
        Note('Further repayment due: the total repayment less the amount already claimed, when it is more; '
             'amount overclaimed: the amount already claimed less the total repayment, when it is more.'),
    ]),
    Page(3, 'Charities and community amateur sports clubs', [
        Heading('Information required'),
        Note('Income'),
        Money(348, 'E50 Total turnover from exempt trading activities'),
        Money(349, 'E55 Investment income'),
        Money(350, 'E60 UK land and buildings'),
        Money(351, 'Deeds of covenant'),
        Money(352, 'E65 Gift Aid'),
        Money(353, 'E70 Other charities'),
        Money(354, 'E75 Gifts of shares'),
        Money(355, 'E80 Gifts of real property'),
        Money(356, 'E85 Other sources'),
        Note('Expenditure'),
        Money(357, 'E95 Trading costs in relation to exempt activities'),
        Money(358, 'E100 UK land and buildings in relation to exempt activities'),
        Money(359, 'E105 All general administration costs'),
        Money(360, 'E110 All grants and donations made within the UK'),
        Money(361, 'E115 All grants and donations made outside the UK'),
        Money(362, 'E120 Any other expenditure not included above'),
        Texts((0, 40, 'Assets'), (50, 24, 'Disposals in period'), (76, 20, 'Held at period end')),
        Row(Cell(440, 50, 20, 'money', 'E130 and E135 Tangible fixed assets', 0, 46), Cell(444, 76, 20, 'money')),
        Row(Cell(441, 50, 20, 'money', 'E140 and E145 UK investments', 0, 46), Cell(445, 76, 20, 'money')),
        Row(Cell(442, 50, 20, 'money', 'E150 and E155 Shares in and loans to controlled companies', 0, 46),
            Cell(446, 76, 20, 'money')),
        Row(Cell(443, 50, 20, 'money', 'E160 and E165 Overseas investments', 0, 46), Cell(447, 76, 20, 'money')),
        Money(448, 'E170 Loans and non-trade debtors'),
        Money(449, 'E175 Other current assets'),
        Tick(450, 'E180 Qualifying investments and loans: put an X in this box if all are qualifying (a charity only)'),
        Money(451, 'E185 Value of any non-qualifying investments and loans'),
        Field(452, 'E190 Number of subsidiary or associated companies the charity controls', width=10),
    ]),
]

# ---- CT600F: tonnage tax --------------------------------------------------------------------------------------

CT600F = [
    Page(1, 'Tonnage tax', [
        ReturnIdentification(),
        *CompanyInformation(),
        Heading('Tonnage tax group'),
        Row(Cell(230, 82, 1, 'tick', 'F5A Is the company party to a tonnage tax group election? Yes', 0, 78),
            Cell(231, 95, 1, 'tick', 'F5B No', 87, 7)),
        Field(244, 'F10 Name of the tonnage tax group', width=60),
        Field(245, 'Name of the representative company', width=60),
        Field(246, 'Tax reference of the representative company', width=20),
        Tick(232, 'Put an X in this box if there is no representative company'),
        Heading('Training and manning'),
        Row(Cell(233, 82, 1, 'tick', 'F15A Is the company covered by a training commitment certificate? Yes', 0,
                 78),
            Cell(234, 95, 1, 'tick', 'F15B No', 86, 8)),
        Row(Cell(236, 67, 1, 'tick', 'F20A Did the company meet the 75% limit on chartered-in tonnage? Yes', 0, 63),
            Cell(237, 80, 1, 'tick', 'F20B No', 71, 8), Cell(238, 95, 1, 'tick', 'F20C N/A', 85, 9)),
        Row(Cell(239, 67, 1, 'tick', 'F25A Did the group meet the 75% limit on chartered-in tonnage? Yes', 0, 63),
            Cell(240, 80, 1, 'tick', 'F25B No', 71, 8), Cell(241, 95, 1, 'tick', 'F25C N/A', 85, 9)),
        Row(Cell(242, 82, 1, 'tick', 'F40A Is the company subject to the special rules for offshore activities? '
                 'Yes', 0, 78),
            Cell(243, 95, 1, 'tick', 'F40B No', 86, 8)),
        Money(247, 'F45 Training allowance set against corporation tax'),
        Money(248, 'F50 Training allowance carried forward'),
    ]),
    Page(2, 'Tonnage tax', [
        Heading('Relevant shipping profits and other figures'),
        Note('Profits and losses of the tonnage tax trade that are not taxed through the tonnage tax profits of '
             'page 3.'),
        Texts((56, 18, 'Profit'), (76, 20, 'Loss')),
        Row(Cell(322, 56, 18, 'money', 'F55A and F55B Relevant shipping profits', 0, 52),
            Cell(323, 76, 20, 'money')),
        Row(Cell(324, 56, 18, 'money', 'F60A and F60B Profits or losses on the disposal of assets', 0, 52),
            Cell(325, 76, 20, 'money')),
        Money(326, 'F65 Gross dividends'),
        Heading('Notes'),
        Note('Boxes F55A and F55B: relevant shipping profits are not chargeable to corporation tax in the ordinary '
             'way; the tonnage tax profits of page 3 are charged in their place.'),
        Note('Boxes F60A and F60B: profits or losses on the disposal of assets used in the tonnage tax trade, brought '
             'into account as the tonnage tax rules require.'),
        Note('Page 3 lists the qualifying ships operated in the period, each with its tonnage tax profits worked '
             'out from its net tonnage and the days it was operated; box F70 totals them.'),
    ]),
    Page(3, 'Tonnage tax', [
        Heading('Computation of tonnage tax profits'),
        Note('One row for each qualifying ship operated in the period.'),
        Table([('Name of ship', 24, None), ('IMO number', 10, None), ('Interest', 8, None),
               ('Net tonnage', 10, None), ('Days', 6, None), ('Tonnage tax profits', 20, 'money')],
              [[30401 + r, 30411 + r, 30421 + r, 30431 + r, 30441 + r, 30451 + r] for r in range(8)],
              at=[0, 26, 38, 48, 60, 76]),
        Money(30459, 'Total of continuation sheet'),
        Money(320, 'F70 Total tonnage tax profits'),
    ]),
]

# ---- CT600G: corporate venturing scheme -------------------------------------------------------------------------

CT600G = [
    Page(1, 'Corporate venturing scheme', [
        ReturnIdentification(),
        Note('Complete these pages when the company claims investment relief, relief for losses on the disposal '
             'of shares, or deferral relief under the corporate venturing scheme.'),
        *CompanyInformation(),
        Heading('What these pages hold'),
        Note('Page 2: the qualifying issuing companies in which the company has invested, the shares disposed of '
             'at a loss and the gains deferred.'),
        Note('Page 3: the investment relief claimed, the relief for losses on the disposal of shares and '
             'the deferral relief, row for row with page 2.'),
        Heading('Notes'),
        Note('Investment relief: relief at the scheme\'s rate on the amount subscribed for shares held throughout '
             'the qualification period, given against the company\'s corporation tax.'),
        Note('Relief for losses: an allowable loss on the disposal of shares on which investment relief was given '
             'may be set against income of the period of the disposal or of the preceding period.'),
        Note('Deferral relief: a gain on the disposal of shares on which investment relief was given may be '
             'deferred when the company subscribes for new shares under the scheme.'),
    ]),
    Page(2, 'Corporate venturing scheme', [
        Heading('Investment relief'),
        Table([('Name of qualifying issuing company', 60, None), ('Number of shares', 20, None)],
              [[30633 + 2 * r, 30634 + 2 * r] for r in range(5)], at=[0, 76]),
        Heading('Relief for losses on the disposal of shares'),
        Table([('Name of qualifying issuing company', 60, None), ('Description of shares', 20, None)],
              [[30645 + 2 * r, 30646 + 2 * r] for r in range(4)], at=[0, 76]),
        Heading('Deferral relief'),
        Table([('Name of qualifying company', 45, None), ('Company where gain arose', 26, None),
               ('Date of disposal', 12, None)],
              [[30656 + 3 * r, 30657 + 3 * r, 30658 + 3 * r] for r in range(6)], at=[0, 47, 84]),
    ]),
    Page(3, 'Corporate venturing scheme', [
        Heading('Investment relief'),
        Table([('Nominal value', 14, None), ('Date of issue', 12, None), ('Amount subscribed', 18, 'money'),
               ('Relief claimed', 18, 'money'), ('Enterprise centre reference', 20, None)],
              [[30716 + 5 * r + c for c in range(5)] for r in range(5)]),
        Money(30790, 'Total investment relief'),
        Heading('Relief for losses on the disposal of shares'),
        Table([('Shares disposed of', 14, None), ('Date of issue', 12, None), ('Date of disposal', 12, None),
               ('Period from', 12, None), ('Period to', 12, None), ('Loss relief', 18, 'money')],
              [[30745 + 6 * r + c for c in range(6)] for r in range(4)]),
        Heading('Deferral relief'),
        Table([('Gain', 18, 'money'), ('Issuing company', 40, None), ('Date of issue', 12, None)],
              [[30772 + 3 * r + c for c in range(3)] for r in range(6)]),
    ]),
]

# ---- CT600H: cross-border royalties -------------------------------------------------------------------------

ROYALTY_ROWS = [str(r + 1) for r in range(12)]

CT600H = [
    Page(1, 'Cross-border royalties', [
        ReturnIdentification(),
        Heading('Royalties paid with tax deducted at a reduced rate'),
        Note('One row for each royalty paid to a recipient outside the UK, numbered 1 to 12 in the same order on '
             'this page and on page 2.'),
        Table([('H5A Name of recipient', 26, None), ('H5B Address of recipient', 40, None, 3),
               ('H5C Type of royalty', 20, None)],
              [[220 + r, 232 + r, 244 + r] for r in range(12)], at=[4, 32, 76], labels=ROYALTY_ROWS),
        Tick(256, 'Put an X in this box if the list continues on a separate schedule'),
    ]),
    Page(2, 'Cross-border royalties', [
        Heading('Amounts paid and tax deducted'),
        Table([('H5D Gross amount', 14, 'money'), ('H5E Agreement relied on', 20, None), ('H5F Rate', 8, None),
               ('H5G Tax deducted', 14, 'money'), ('H5H Notes', 24, None, 2)],
              [[320 + r, 332 + r, 344 + r, 356 + r, 368 + r] for r in range(12)], x=4, labels=ROYALTY_ROWS),
    ]),
    Page(3, 'Cross-border royalties', []),
]

# ---- CT600I: supplementary charge in respect of ring fence trades ------------------------------------------------

CT600I = [
    Page(1, 'Ring fence trades', [
        ReturnIdentification(),
        Note('Companies carrying on a ring fence trade complete these pages to work out the supplementary charge on '
             'their adjusted ring fence profits.'),
        Heading('Ring fence trades'),
        Money(105, 'I5 Profits or losses of ring fence trades'),
        Row(Cell(114, 82, 1, 'tick', 'I10 Put an X in the box that applies: profits on ring fence trades', 0, 78),
            Cell(115, 95, 1, 'tick', 'I15 Losses', 84, 10)),
        Heading('Calculation of the supplementary charge'),
        Money(106, 'I20 Disallowed financing costs related to the company'),
        Money(107, 'I25 Disallowed financing costs surrendered to the company'),
        Money(109, 'I30 Total: box I20 plus box I25'),
        Money(110, 'I35 Profits calculated under section 501A: box I5 plus box I30 (minus for losses)'),
        Money(119, 'I40 Decommissioning adjustment'),
        Money(120, 'I45 Revised ring fence profits: box I35 plus box I40'),
        Money(108, 'I50 Losses brought forward'),
        Money(121, 'I55 Decommissioning reduction'),
        Money(118, 'I60 Field allowance'),
        Money(111, 'I65 Net profits subject to the supplementary charge'),
        Money(112, 'I70 Supplementary charge'),
        Money(113, 'I75 Losses carried forward'),
        Money(116, 'I80 Ring fence corporation tax'),
        Money(117, 'I85 Tax under section 501A'),
    ]),
    Page(2, 'Ring fence trades', []),
]

# ---- CT600J: disclosure of tax avoidance schemes ---------------------------------------------------------------

CT600J = [
    Page(1, 'Disclosure of tax avoidance schemes', [
        ReturnIdentification(),
        Note('Complete this page when the company is a party to a notifiable arrangement (a scheme) and expects to '
             'obtain a tax advantage from it in the period. Give the scheme reference number HMRC allocated and '
             'the end of the period in which the company expects the advantage.'),
        *CompanyInformation(115, 116, 118, 119),
        Heading('Disclosure of tax avoidance schemes'),
        *[Row(Cell(120 + r, 36, 28, None, 'J%d Scheme reference number' % (5 * r + 5), 0, 34),
              Cell(130 + r, 86, 10, 'date', 'J%dA End of period' % (5 * r + 5), 66, 19)) for r in range(10)],
    ]),
    Page(2, 'Disclosure of tax avoidance schemes', []),
]

# ---- CT600K: restitution tax -----------------------------------------------------------------------------------
# The figures of the return's restitution tax section: each box's id is 5000 plus its number on HMRC's page (box K20
# is 5020); the tax calculation's rows K15.1 and K15.2 have their columns A to D as 5151 to 5154 and 5161 to 5164.

def K(number, caption):
    return Money(5000 + number, 'K%d %s' % (number, caption))


CT600K = [
    Page(1, 'Restitution tax', [
        ReturnIdentification(),
        Note('Complete this page when the company received restitution interest in the return period (interest '
             'HMRC paid on a claim to restitution, such as one for tax paid under a mistake of law). The tax on it '
             'is worked out by financial year at the restitution interest rate; what is now payable goes to box '
             '527 of the CT600.'),
        *CompanyInformation(),
        Heading('Restitution tax'),
        K(5, 'Self-assessment of tax payable before restitution tax: box 525 of the CT600'),
        K(10, 'Restitution interest'),
        Heading('K15 Tax calculation'),
        Table([('A Financial year (yyyy)', 12, None), ('B Amount of restitution interest', 20, 'money'),
               ('C Rate of tax', 12, None), ('D Tax', 20, 'money')],
              [[5151, 5152, 5153, 5154], [5161, 5162, 5163, 5164]], at=[8, 24, 50, 76],
              labels=['K15.1', 'K15.2'], label_width=6),
        Heading('Restitution tax payable'),
        K(20, 'Total restitution tax: box K15.1D plus box K15.2D'),
        K(25, 'Restitution tax already withheld'),
        K(30, 'Self-assessment of tax payable including restitution tax: box K5 plus box K20 minus box K25'),
        K(35, 'Restitution tax now payable: box K20 minus box K25, copy to box 527 of the CT600'),
    ]),
]

# ---- CT600L: research and development -------------------------------------------------------------------------
# The expenditure credit's steps and the SME's payable tax credit as the return states them: each box's id is 6000
# plus its number on HMRC's page (box L45 is 6045).

def L(number, caption):
    return Money(6000 + number, 'L%d %s' % (number, caption))


CT600L = [
    Page(1, 'Research and Development', [
        ReturnIdentification(),
        Note('Complete these pages when the company claims an R&D expenditure credit (RDEC), or an SME\'s payable '
             'R&D tax credit, for the return period. The RDEC goes through the steps below in turn; what is left '
             'after step 7 is payable.'),
        *CompanyInformation(),
        Heading('Before step 1: the step 2 restriction brought forward'),
        L(5, 'Step 2 restriction brought forward from previous accounting periods'),
        L(6, 'Corporation tax liability before step 1: box 475'),
        L(7, 'Step 2 restriction brought forward used to discharge it: the lesser of boxes L5 and L6'),
        L(8, 'Amount carried forward: box L5 minus box L7'),
        L(9, 'Remaining corporation tax liability: box L6 minus box L7'),
        Heading('Step 1 Discharge of the corporation tax liability of this accounting period'),
        L(10, 'R&D expenditure on which RDEC is claimed in this accounting period'),
        L(15, 'RDEC claim for this accounting period'),
        L(20, 'Amounts from a previous accounting period treated as RDEC for this accounting period'),
        L(25, 'Total RDEC for the accounting period: box L15 plus box L20'),
        L(30, 'Corporation tax liability'),
        L(35, 'Income tax deducted from profits applicable to the corporation tax liability'),
        L(40, 'Maximum amount available for step 1 set-off: box L30 minus box L35'),
        L(45, 'Amount of RDEC used to discharge corporation tax at step 1: the lesser of boxes L25 and L40'),
    ]),
    Page(2, 'Research and Development', [
        Heading('Step 2 Discharge of the corporation tax charge on the RDEC'),
        L(50, 'Step 1 balance carried forward to step 2: box L25 minus box L45'),
        L(55, 'Corporation tax charge on the RDEC for this accounting period'),
        L(60, 'Total RDEC arising in this accounting period less the corporation tax charge on it'),
        L(62, 'RDEC arising in this accounting period less the remaining corporation tax liability at step 1: box '
              'L15 minus box L40'),
        L(65, 'Step 2 restriction carried forward to the next accounting period'),
        L(70, 'Step 2 balance carried forward to step 3: box L50 minus box L65'),
        Heading('Step 3 Restriction to the PAYE and NIC of the R&D workers'),
        L(75, 'Total relevant expenditure on the PAYE and NIC of the R&D workers'),
        L(80, 'Step 3 restriction carried forward to the next accounting period'),
        L(85, 'Step 3 balance carried forward to step 4: box L70 minus box L80'),
        Heading('Step 4 Discharge of the corporation tax liability of another accounting period'),
        L(90, 'Amount used to discharge the corporation tax liability of another accounting period'),
        L(95, 'Step 4 balance carried forward to step 5: box L85 minus box L90'),
        Heading('Step 5 Surrender to a member of the group'),
        L(100, 'Credit surrendered to a member of the group'),
        L(105, 'Step 5 balance carried forward to step 6: box L95 minus box L100'),
    ]),
    Page(3, 'Research and Development', [
        Heading('Step 6 Discharge of other liabilities'),
        L(110, 'Amount used to discharge other liabilities of the company on this return'),
        L(115, 'Amount used to discharge any other liability of the company'),
        L(120, 'Total used to discharge other liabilities: box L110 plus box L115'),
        Heading('Step 7 Payment of the RDEC'),
        L(125, 'Payable RDEC: copy to box 880 of the CT600'),
        Heading('RDEC carried forward'),
        L(129, 'Step 2 restriction brought forward and not used: box L8'),
        L(130, 'Step 2 restriction'),
        L(135, 'Surrendered to another group company'),
        L(140, 'Balance carried forward to the next accounting period: box L129 plus box L130 minus box L135'),
        L(145, 'Step 3 restriction'),
        L(150, 'Total carried forward to the next accounting period: box L140 plus box L145'),
        Heading('RDEC surrendered'),
        L(155, 'Step 2 restriction surrendered'),
        L(160, 'Step 5 credit surrendered to a member of the group'),
        L(165, 'Total surrendered: box L155 plus box L160'),
    ]),
    Page(4, 'Research and Development', [
        Heading('SME R&D payable tax credit'),
        L(170, 'R&D payable tax credit claim'),
        L(175, 'R&D payable tax credit set off against other liabilities on this return'),
        L(180, 'Balance of the R&D payable tax credit: copy to box 875 of the CT600'),
        L(185, 'RDEC claim from work subcontracted to the company by a large company'),
        L(190, 'RDEC claim from subsidised and capped work'),
        Heading('Total R&D set off against liabilities'),
        L(194, 'Step 2 restriction brought forward used before step 1: box L7'),
        L(195, 'RDEC used at step 1: box L45'),
        L(200, 'RDEC used at step 6 for this accounting period: box L110'),
        L(205, 'SME\'s R&D payable tax credit used to discharge other liabilities on this return: box L175'),
        L(210, 'Total of boxes L194 to L205: copy to box 530 of the CT600'),
    ]),
]

# ---- CT600G: Northern Ireland -----------------------------------------------------------------------------------

# The three columns of a figure of the Northern Ireland page: the part of Northern Ireland (A), of the rest of the
# UK (B) and the whole company (C), side by side at the page's right.
NI_AT = (50, 66, 82)
NI_WIDTH = 14


def ni_box(number, column):
    """The box id of column A, B or C (1 to 3) of box G<number>, or of the tick G<number> (column 0)."""
    return 52000 + number * 10 + column


class NIFigure(Item):
    """A figure split between Northern Ireland and the rest of the UK: its caption at the left and its boxes in the
    columns it has ('ABC', or 'BC' where Northern Ireland has no part)."""

    def __init__(self, number, caption, columns='ABC', kind='pounds'):
        self.number, self.caption, self.columns, self.kind = number, caption, columns, kind

    def height(self):
        return len(wrapped('G%d %s' % (self.number, self.caption), NI_AT[0] - 4))

    def lines(self, page, row):
        out = []
        captioned = False
        for k, letter in enumerate('ABC'):
            if letter not in self.columns:
                continue
            caption = None if captioned else 'G%d %s' % (self.number, self.caption)
            out.append(Cell(ni_box(self.number, k + 1), NI_AT[k], NI_WIDTH, self.kind, caption,
                            0 if caption else None, NI_AT[0] - 4).line(page, row))
            captioned = True
        return out


def NIColumns():
    return Texts((NI_AT[0], NI_WIDTH, 'A Northern Ireland'), (NI_AT[1], NI_WIDTH, 'B Rest of UK'),
                 (NI_AT[2], NI_WIDTH, 'C Total'))


def NITick(number, caption):
    return Tick(ni_box(number, 0), 'G%d %s' % (number, caption))


CT600G_NI = [
    Page(1, 'Northern Ireland', [
        Note('Complete these pages when the company has Northern Ireland trading activity (box 5 of the CT600): '
             'each figure of the return split between the Northern Ireland part (A) and the rest of the UK (B), '
             'which add up to the figure of the whole company (C) that the CT600 states.'),
        *CompanyInformation(),
        Heading('Trading profits and losses'),
        NIColumns(),
        NIFigure(5, 'Trading profits'),
        NIFigure(10, 'Trading losses brought forward set against them'),
        NIFigure(15, 'Trading losses brought forward used against the rest of the UK', 'BC'),
        NIFigure(20, 'Net trading profits: box G5 minus box G10'),
        Heading('Total profits'),
        NIColumns(),
        NIFigure(25, 'Non-trading profits and gains', 'BC'),
        NIFigure(30, 'Total profits and gains'),
        NIFigure(35, 'Losses brought forward against certain investment income', 'BC'),
        NIFigure(40, 'Non-trade deficits brought forward', 'BC'),
        NIFigure(45, 'Profits before other deductions and reliefs: box G30 minus boxes G35 and G40'),
    ]),
    Page(2, 'Northern Ireland', [
        Heading('Deductions and reliefs'),
        NIColumns(),
        NIFigure(50, 'Losses on unquoted shares'),
        NIFigure(55, 'Management expenses'),
        NIFigure(60, 'UK property business losses'),
        NIFigure(65, 'Capital allowances for the management of the business'),
        NIFigure(70, 'Non-trade deficits'),
        NIFigure(73, 'Carried forward non-trade deficits'),
        NIFigure(75, 'Non-trading losses on intangible fixed assets'),
        NIFigure(80, 'Trading losses'),
        NIFigure(85, 'Trading losses used against the rest of the UK', 'BC'),
        NITick(90, 'Box G80 includes losses carried back'),
        NIFigure(92, 'Trading losses carried forward claimed against total profits'),
        NIFigure(93, 'Trading losses carried forward used against the rest of the UK', 'BC'),
        NIFigure(95, 'Non-trade capital allowances'),
        NIFigure(100, 'Total of deductions and reliefs'),
        NIFigure(105, 'Profits before qualifying donations and group relief: box G45 minus box G100'),
        NIFigure(110, 'Qualifying donations'),
        NIFigure(115, 'Group relief'),
        NIFigure(117, 'Group relief for carried forward losses'),
        NIFigure(120, 'Profits chargeable to Corporation Tax'),
    ]),
    Page(3, 'Northern Ireland', [
        Heading('Tax reconciliation'),
        NIColumns(),
        NIFigure(125, 'Research and Development credit', kind='money'),
        NIFigure(130, 'Creative tax credit', kind='money'),
        NIFigure(135, 'Research and Development or creative tax credit: box G125 plus box G130', kind='money'),
        NIFigure(140, 'Land remediation tax credit', kind='money'),
        NIFigure(145, 'Life assurance company tax credit', 'BC', kind='money'),
        NIFigure(150, 'Total land remediation and life assurance company tax credit', kind='money'),
        NIFigure(155, 'Capital allowances first-year tax credit', kind='money'),
        Heading('Losses'),
        NIColumns(),
        NIFigure(165, 'Losses of trades carried on wholly or partly in the UK'),
        NIFigure(170, 'Losses of trades carried on wholly outside the UK', 'BC'),
        Heading('Indicators'),
        NITick(175, 'Back-office activities'),
        NITick(180, 'Pre-commencement assets'),
        NITick(185, 'SME election into the large-company regime'),
    ]),
]

FORMS = [
    ('29.layout', 'CT600A Loans to participators by close companies', 'ct600a', ('CT600A', 'Loans to participators'),
     'Loans to participators by close companies', CT600A,
     [(40, 1), (41, 2), (42, 3), (43, 4), (90, 1)]),
    ('30.layout', 'CT600B Controlled foreign companies', 'ct600b', ('CT600B', 'Controlled foreign companies'),
     'Controlled foreign companies', CT600B, [(44, 1), (44, 2), (44, 3), (90, 1)]),
    ('31.layout', 'CT600C Group and consortium', 'ct600c', ('CT600C', 'Group and consortium'),
     'Group and consortium', CT600C,
     [(49, 1), (50, 2), (62, 3), (63, 4), (90, 1)]),
    ('32.layout', 'CT600D Insurance', 'ct600d', ('CT600D', 'Insurance'), 'Insurance', CT600D,
     [(45, 1), (90, 1)]),
    ('33.layout', 'CT600E Charities and community amateur sports clubs', 'ct600e', ('CT600E', 'Charities and CASCs'),
     'Charities and community amateur sports clubs', CT600E, [(46, 1), (47, 2), (48, 3), (90, 1)]),
    ('34.layout', 'CT600F Tonnage tax', 'ct600f', ('CT600F', 'Tonnage tax'), 'Tonnage tax', CT600F,
     [(58, 1), (57, 1), (56, 2), (55, 3), (90, 1)]),
    ('35.layout', 'CT600G Corporate venturing scheme', 'ct600g', ('CT600G', 'Corporate venturing scheme'),
     'Corporate venturing scheme', CT600G, [(60, 1), (59, 2), (61, 3), (90, 1)]),
    ('36.layout', 'CT600H Cross-border royalties', 'ct600h', ('CT600H', 'Cross-border royalties'),
     'Cross-border royalties', CT600H, [(64, 1), (65, 2), (90, 1)]),
    ('37.layout', 'CT600I Ring fence trades', 'ct600i', ('CT600I', 'Ring fence trades'), 'Ring fence trades', CT600I,
     [(66, 1), (90, 1)]),
    ('50.layout', 'CT600J Disclosure of tax avoidance schemes', 'ct600j', ('CT600J', 'Tax avoidance schemes'),
     'Disclosure of tax avoidance schemes', CT600J, [(86, 1), (90, 1)]),
    ('53.layout', 'CT600K Restitution tax', 'ct600k', ('CT600K', 'Restitution tax'), 'Restitution tax', CT600K,
     [(92, 1), (90, 1)]),
    ('51.layout', 'CT600L Research and Development', 'ct600l', ('CT600L', 'Research and Development'),
     'Research and Development', CT600L, [(89, 1), (89, 2), (89, 3), (89, 4), (90, 1)]),
    ('52.layout', 'CT600G Northern Ireland', 'ct600g', ('CT600G', 'Northern Ireland'), 'Northern Ireland', CT600G_NI,
     [(91, 1), (91, 2), (91, 3), (90, 1)]),
]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for file, heading, name, foot, title, pages, callbacks in FORMS:
        write_layout(os.path.join(sys.argv[1], file), heading, name, foot, title, pages, callbacks)


if __name__ == '__main__':
    main()
