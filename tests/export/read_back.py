#!/usr/bin/python3
"""Reads every export of one table back with the readers people use (csv, json,
sqlite3, the sqlite3 program for the sql text, openpyxl, html.parser) and compares
each value with what dbfread reads from the table.

    read_back.py TABLE.dbf CODEPAGE FOLDER

FOLDER holds the exports that ReadBackTest makes (out.csv, out.json, ...). Prints
one line per difference; exits 0 when there is none, 3 when a reader is missing.
"""
import sys

try:
    import csv, datetime, html.parser, io, json, os, sqlite3, subprocess, tempfile
    from decimal import Decimal
    import dbfread
    import openpyxl
except ImportError as missing:
    print('missing: %s' % missing)
    sys.exit(3)

XLSX_CELL = 32767


class Odd:
    """A stored value that does not read as its type: the export writes its text."""

    def __init__(self, text):
        self.text = text

    def __repr__(self):
        return 'Odd(%r)' % self.text


class Parser(dbfread.FieldParser):
    """dbfread's reading, with numbers as decimals (so that no digit is lost) and
    values it refuses kept as their stored text."""

    def parseN(self, field, data):
        text = data.strip()
        if not text:
            return None
        try:
            return Decimal(text.replace(b',', b'.').decode('ascii'))
        except Exception:
            return Odd(text.decode('latin-1'))

    parseF = parseN

    def parseD(self, field, data):
        try:
            return super().parseD(field, data)
        except ValueError:
            return Odd(data.strip().decode('latin-1'))

    def parseL(self, field, data):
        try:
            return super().parseL(field, data)
        except ValueError:
            return Odd(data.strip().decode('latin-1'))


def records_in_file_order(path, codepage):
    table = dbfread.DBF(path, encoding=codepage, parserclass=Parser, char_decode_errors='strict')
    live, deleted = list(table), list(table.deleted)
    with open(path, 'rb') as f:
        head = f.read(32)
        count = int.from_bytes(head[4:8], 'little')
        header_size = int.from_bytes(head[8:10], 'little')
        record_size = int.from_bytes(head[10:12], 'little')
        f.seek(header_size)
        data = f.read(count * record_size)
    marks = [data[i * record_size] == 0x2A for i in range(count)]
    rows = []
    for mark in marks:
        rows.append((mark, dict((deleted if mark else live).pop(0))))
    return table.field_names, rows


problems = []


def problem(where, expected, got):
    if len(problems) < 60:
        shorten = lambda value: (lambda text: text if len(text) < 160 else text[:150] + '...')(repr(value))
        problems.append('%s: expected %s, got %s' % (where, shorten(expected), shorten(got)))


def text_form(value, russian=False):
    """The text of a value in csv, tsv and html."""
    if value is None:
        return ''
    if isinstance(value, Odd):
        return value.text
    if isinstance(value, bool):
        return 'true' if value else 'false'
    if isinstance(value, Decimal):
        return str(value).replace('.', ',') if russian else str(value)
    if isinstance(value, datetime.date):
        return value.strftime('%d.%m.%Y') if russian else value.isoformat()
    return value


def compare_texts(where, names, rows, table, russian=False, recode=None):
    if table[0] != names:
        problem(where + ' header', names, table[0])
    if len(table) - 1 != len(rows):
        problem(where + ' rows', len(rows), len(table) - 1)
    for r, (row, got) in enumerate(zip(rows, table[1:])):
        for name, cell in zip(names, got):
            expected = text_form(row[name], russian)
            if recode:
                expected = recode(expected)
            if cell != expected:
                problem('%s record %d %s' % (where, r + 1, name), expected, cell)


def read_csv(path, encoding, delimiter):
    with open(path, newline='', encoding=encoding) as f:
        return list(csv.reader(f, delimiter=delimiter))


def same_json(expected, got):
    if isinstance(expected, Odd):
        return got == expected.text
    if isinstance(expected, Decimal):
        return isinstance(got, Decimal) and str(got) == str(expected)
    if isinstance(expected, datetime.date):
        return got == expected.isoformat()
    return got == expected and type(got) == type(expected)


def compare_objects(where, names, rows, objects, with_deleted=False):
    """rows: (deletion mark, record) pairs."""
    if len(objects) != len(rows):
        problem(where + ' rows', len(rows), len(objects))
    for r, ((mark, row), got) in enumerate(zip(rows, objects)):
        keys = (['_DELETED'] if with_deleted else []) + names
        if list(got.keys()) != keys:
            problem('%s record %d keys' % (where, r + 1), keys, list(got.keys()))
        if with_deleted and got.get('_DELETED') is not mark:
            problem('%s record %d _DELETED' % (where, r + 1), mark, got.get('_DELETED'))
        for name in names:
            if not same_json(row[name], got.get(name)):
                problem('%s record %d %s' % (where, r + 1, name), row[name], got.get(name))


def same_sql(expected, got):
    if expected is None:
        return got is None
    if isinstance(expected, Odd):
        return str(got) == expected.text
    if isinstance(expected, bool):
        return got == (1 if expected else 0)
    if isinstance(expected, Decimal):
        if isinstance(got, str):
            return got == str(expected)
        if isinstance(got, int):
            return Decimal(got) == expected
        return got == float(expected)
    if isinstance(expected, datetime.date):
        return got == expected.isoformat()
    return got == expected


def compare_database(where, names, rows, path, table_name):
    db = sqlite3.connect(path)
    columns = [c[1] for c in db.execute('PRAGMA table_info("%s")' % table_name)]
    if columns != names:
        problem(where + ' columns', names, columns)
    got_rows = db.execute('SELECT * FROM "%s" ORDER BY rowid' % table_name).fetchall()
    db.close()
    if len(got_rows) != len(rows):
        problem(where + ' rows', len(rows), len(got_rows))
    for r, (row, got) in enumerate(zip(rows, got_rows)):
        for name, cell in zip(names, got):
            if not same_sql(row[name], cell):
                problem('%s record %d %s' % (where, r + 1, name), row[name], cell)


def xlsx_form(value):
    if isinstance(value, str):
        value = value.replace('\r\n', '\n').replace('\r', '\n')[:XLSX_CELL]
        return value if value else None
    return value


def same_xlsx(expected, got):
    expected = xlsx_form(expected)
    if isinstance(expected, Odd):
        return got == expected.text
    if isinstance(expected, bool):
        return got is expected
    if isinstance(expected, Decimal):
        digits = len(expected.as_tuple().digits)
        if digits > 15:
            return got == str(expected)
        return isinstance(got, (int, float)) and not isinstance(got, bool) and got == float(expected)
    if isinstance(expected, datetime.date):
        # A sheet's dates begin in 1900: an earlier one is its text.
        if expected.year < 1900:
            return got == expected.strftime('%d.%m.%Y')
        return isinstance(got, datetime.datetime) and got.date() == expected
    return got == expected


def compare_workbook(where, names, rows, path, decimals):
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    if sheet.freeze_panes != 'A2':
        problem(where + ' frozen', 'A2', sheet.freeze_panes)
    table = list(sheet.iter_rows())
    if [c.value for c in table[0]] != names:
        problem(where + ' header', names, [c.value for c in table[0]])
    if len(table) - 1 != len(rows):
        problem(where + ' rows', len(rows), len(table) - 1)
    for r, (row, cells) in enumerate(zip(rows, table[1:])):
        for name, cell in zip(names, cells):
            expected = row[name]
            if not same_xlsx(expected, cell.value):
                problem('%s record %d %s' % (where, r + 1, name), xlsx_form(expected), cell.value)
            if isinstance(expected, Decimal) and len(expected.as_tuple().digits) <= 15:
                wanted = '0' if decimals[name] == 0 else '0.' + '0' * decimals[name]
                if cell.number_format != wanted:
                    problem('%s record %d %s format' % (where, r + 1, name), wanted, cell.number_format)
            if isinstance(expected, datetime.date) and expected.year >= 1900 and cell.number_format != 'dd.mm.yyyy':
                problem('%s record %d %s format' % (where, r + 1, name), 'dd.mm.yyyy', cell.number_format)


class Cells(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell = [], None

    def handle_starttag(self, tag, attrs):
        if tag == 'tr':
            self.rows.append([])
        elif tag in ('td', 'th'):
            self.cell = ''

    def handle_endtag(self, tag):
        if tag in ('td', 'th'):
            self.rows[-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def main():
    table_path, codepage, folder = sys.argv[1:4]
    out = lambda name: os.path.join(folder, name)
    names, marked = records_in_file_order(table_path, codepage)
    rows = [row for mark, row in marked if not mark]
    deleted_rows = [row for mark, row in marked if mark]
    live = [(False, row) for row in rows]
    table_name = os.path.splitext(os.path.basename(table_path))[0]
    decimals = {f.name: f.decimal_count for f in dbfread.DBF(table_path, encoding=codepage, load=False).fields}

    compare_texts('csv', names, rows, read_csv(out('out.csv'), 'utf-8', ','))
    compare_texts('tsv', names, rows, read_csv(out('out.tsv'), 'utf-8', '\t'))
    compare_texts('csv only deleted', names, deleted_rows, read_csv(out('only.csv'), 'utf-8', ','))
    for encoding in ('cp1251', 'cp866'):
        recode = lambda text, e=encoding: text.encode(e, errors='replace').decode(e)
        compare_texts('csv ' + encoding, names, rows, read_csv(out(encoding + '.csv'), encoding, ','), recode=recode)
    compare_texts('csv --ru', names, rows, read_csv(out('ru.csv'), 'cp1251', ';'), russian=True,
                  recode=lambda text: text.encode('cp1251', errors='replace').decode('cp1251'))
    with open(out('out.json'), encoding='utf-8') as f:
        compare_objects('json', names, live, json.load(f, parse_float=Decimal, parse_int=Decimal))
    with open(out('include.json'), encoding='utf-8') as f:
        compare_objects('json include deleted', names, marked,
                        json.load(f, parse_float=Decimal, parse_int=Decimal), with_deleted=True)
    with open(out('out.jsonl'), encoding='utf-8') as f:
        compare_objects('jsonl', names, live,
                        [json.loads(line, parse_float=Decimal, parse_int=Decimal) for line in f])
    compare_database('sqlite', names, rows, out('out.sqlite'), table_name)
    with tempfile.TemporaryDirectory() as scratch:
        db = os.path.join(scratch, 'from-sql.db')
        # The statements as an argument: the sqlite3 program drops the CR before each
        # line end of what it reads from a file, which would cut it from memo texts.
        with open(out('out.sql'), encoding='utf-8', newline='') as sql:
            run = subprocess.run(['sqlite3', db, sql.read()], capture_output=True)
        if run.returncode != 0 or run.stderr:
            problem('sql through sqlite3', 'no error', run.stderr.decode('utf-8', 'replace'))
        else:
            compare_database('sql', names, rows, db, table_name)
    compare_workbook('xlsx', names, rows, out('out.xlsx'), decimals)
    cells = Cells()
    with open(out('out.html'), encoding='utf-8', newline='') as f:
        cells.feed(f.read())
    compare_texts('html', names, rows, cells.rows)

    for line in problems:
        print(line)
    print('compared %d records, %d deleted' % (len(rows), len(deleted_rows)))
    return 1 if problems else 0


sys.exit(main())
