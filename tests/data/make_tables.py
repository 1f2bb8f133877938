#!/usr/bin/python3
"""Writes the test tables of this folder with other programs, and their readings.

    tests/data/make_tables.py [OUTPUT_FOLDER]

The tables are written by python-dbf (package python3-dbf) and by GDAL's ogr2ogr
(gdal-bin); each NAME.json beside NAME.dbf is the reading of the table by dbfread
(python3-dbfread). scripts/install-deps.sh installs all three. The outputs are
committed: the tests read them and need none of these programs.

Where no peer program writes a quirk that real files show, a peer-written table is
copied and its bytes are patched; those tables are named patched_*, and
PATCHED_TABLES says what each patch does. Damaged and foreign files are patched the
same way into damaged/ (DAMAGED_TABLES), without readings: the engine must refuse
them, open them for reading only, or report their faults. Every table also gets a fixed header date
(bytes 1-3), so that the same programs write the same bytes on any day.
"""
import datetime
import json
import os
import shutil
import subprocess
import sys
import tempfile
import warnings

warnings.simplefilter('ignore')  # python-dbf's own SyntaxWarnings
import dbf  # noqa: E402
import dbfread  # noqa: E402
import dbase_tables  # noqa: E402
import foxpro_tables  # noqa: E402
import office_tables  # noqa: E402

HEADER_DATE = (124, 3, 5)  # 2024-03-05, the year byte counting from 1900
OEM, ANSI = 'cp866', 'cp1251'


def fix_header_date(path):
    with open(path, 'r+b') as f:
        f.seek(1)
        f.write(bytes(HEADER_DATE))


def pydbf_table(folder, name, field_list, rows, codepage=OEM, deleted=()):
    """A dBase III table by python-dbf; rows are tuples or dicts (fields left out
    stay blank); deleted holds 1-based record numbers to mark."""
    table = dbf.Table(os.path.join(folder, name), field_list, dbf_type='db3', codepage=codepage)
    table.open(dbf.READ_WRITE)
    for row in rows:
        table.append(row)
    for number in deleted:
        dbf.delete(table[number - 1])
    table.close()
    fix_header_date(os.path.join(folder, name + '.dbf'))


def ogr_table(folder, name, csv_text, csv_types, encoding):
    """A table by ogr2ogr from a CSV text and its column types (.csvt); ogr2ogr
    writes the code page into NAME.cpg."""
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, name + '.csv'), 'w', encoding='utf-8') as f:
            f.write(csv_text)
        with open(os.path.join(work, name + '.csvt'), 'w', encoding='ascii') as f:
            f.write(csv_types)
        # ogr2ogr measures text against the field width before recoding and warns
        # about UTF-8 text that is longer; in 866 it fits.
        subprocess.run(['ogr2ogr', '-f', 'ESRI Shapefile', os.path.join(folder, name + '.dbf'),
                        os.path.join(work, name + '.csv'), '-lco', 'ENCODING=' + encoding],
                       check=True)
    fix_header_date(os.path.join(folder, name + '.dbf'))


def memo_text(length):
    """Cyrillic text of exactly length characters (bytes in 866)."""
    sentence = 'Строка %d: съешь же ещё этих мягких французских булок. ' % length
    return (sentence * (length // len(sentence) + 1))[:length]


def write_peer_tables(folder):
    pydbf_table(folder, 'pydbf_types_cp866',
                'NAME C(20); CITY C(30); QTY N(10,0); PRICE N(12,2); OK L; BORN D', [
                    ('Иванов Иван', 'Москва', 12, 3.5, True, datetime.date(1999, 12, 31)),
                    ('Пётр Петров', 'Санкт-Петербург', -3, -0.25, False, datetime.date(2000, 2, 29)),
                    ('ЁЛКИН Ёжик', 'Нижний Новгород', 0, 0, True, datetime.date(1900, 1, 1)),
                    ('Широкая строка двадц', 'Ростов-на-Дону № 5', 9999999999,
                     999999999.99, False, datetime.date(2024, 3, 5)),
                    (' Ведущий пробел', 'Щёлково', -999999999, -99999998.99, None, None),
                    ('', '', None, None, None, None),
                    ('Latin and Кириллица', 'Tver / Тверь', 42, 0.01, True, datetime.date(1970, 1, 1)),
                    ('эюя ЭЮЯ ъыь ЪЫЬ', 'абвгдежзийклмнопрсту', 7, 1234.56, False,
                     datetime.date(2038, 1, 19)),
                ])
    pydbf_table(folder, 'pydbf_empty',
                'NAME C(20); CITY C(30); QTY N(10,0); PRICE N(12,2); OK L; BORN D', [])
    pydbf_table(folder, 'pydbf_deleted', 'NUM N(4,0); TEXT C(15); EVEN L',
                [(n, 'Запись %d' % n, n % 2 == 0) for n in range(1, 7)], deleted=(2, 5, 6))
    pydbf_table(folder, 'pydbf_numbers',
                'SMALL N(3,0); INT5 N(5,0); D3 N(8,3); D10 N(19,10); BIG N(19,0); ONE N(1,0)', [
                    (0, 0, 0, 0, 0, 0),
                    (-99, -9999, -998.999, -1234567.0123456789, -123456789012345680, 9),
                    (999, 99999, 9999.999, 12345678.0123456789, 1234567890123456789, 1),
                    (-1, -1, -0.001, -0.0000000001, 9007199254740992, 0),
                    (1, 1, 0.5, 0.1, -9007199254740994, 5),
                    (None, None, None, None, None, None),
                ])
    # Memos around the 512-byte block: one byte short, exact, one byte over, two
    # blocks and more; CR LF lines; an empty memo; a record that never had one.
    memos = [('short', 'Короткая заметка'), ('len511', memo_text(511)), ('len512', memo_text(512)),
             ('len513', memo_text(513)), ('len2000', memo_text(2000)),
             ('crlf', 'Первая строка\r\nВторая строка\r\n\r\nЧетвёртая, после пустой'),
             ('empty_str', ''), ('ascii', 'plain ASCII memo text'), ('no_memo', None),
             ('len1022', memo_text(1022))]
    pydbf_table(folder, 'pydbf_memo', 'ID N(3,0); TITLE C(12); NOTE M',
                [{'id': n, 'title': title} if text is None else (n, title, text)
                 for n, (title, text) in enumerate(memos, 1)])
    # Upper-case file names, as DOS programs write them.
    pydbf_table(folder, 'table', 'CODE C(8); AMOUNT N(9,2); MEMO M', [
        ('A001', 10.5, 'Памятка ДОС'), ('A002', -7.25, 'Вторая\r\nстрока'), ('A003', 0, '')])
    os.rename(os.path.join(folder, 'table.dbf'), os.path.join(folder, 'TABLE.DBF'))
    os.rename(os.path.join(folder, 'table.dbt'), os.path.join(folder, 'TABLE.DBT'))
    # Language driver byte 0xC9 (Windows 1251).
    pydbf_table(folder, 'pydbf_cp1251', 'NAME C(16); QTY N(4,0)',
                [('Ёлка', 1), ('Привет, мир', 2), ('Latin', 3)], codepage=ANSI)

    # GDAL writes no language driver byte, booleans as N(1), a null number as "*"
    # fill and a null date as 00000000.
    ogr_table(folder, 'gdal_cp866',
              'NAME,CITY,QTY,PRICE,BIG,D10,FLAG,BORN\n'
              'Иванов Иван,Москва,12,3.5,9007199254740993,-1234567.0123456789,1,1999/12/31\n'
              'Пётр Петров,Санкт-Петербург,-3,-0.25,-9223372036854775807,0.0000000001,0,2000/02/29\n'
              'ЁЛКИН Ёжик,Нижний Новгород,0,0,0,0,1,1900/01/01\n'
              'Широкая строка двадц,Ростов-на-Дону № 5,-999999999,-99999999.99,'
              '1234567890123456789,100000000,0,2024/03/05\n'
              '" Ведущий пробел",Щёлково,,,,,,\n'
              'эюя ЭЮЯ ъыь ЪЫЬ,абвгдежзийклмнопрсту,7,1234.567,42,-0.5,1,2038/01/19\n',
              'String(20),String(30),Integer(10),Real(12.2),Integer64(20),Real(20.10),'
              'Integer(Boolean),Date\n', 'CP866')
    # A Windows 1251 table with its code page in the .cpg file.
    ogr_table(folder, 'gdal_cp1251',
              'NAME,CITY,QTY,BORN\n'
              'Ёлка,Тверь,1,2001/01/01\n'
              'Привет мир,Щёлково,-2,\n'
              'Latin,Tver,,1999/12/31\n',
              'String(16),String(12),Integer(6),Date\n', 'CP1251')


def patch(folder, source, name, edit, target=None, memo=True):
    """A copy of a peer table (with its memo file unless memo is false) under a new
    name in target (default: folder), edited."""
    target = target or folder
    for extension in ('.dbt', '.cpg'):
        if extension == '.dbt' and not memo:
            continue
        if os.path.exists(os.path.join(folder, source + extension)):
            shutil.copyfile(os.path.join(folder, source + extension),
                            os.path.join(target, name + extension))
    with open(os.path.join(folder, source + '.dbf'), 'rb') as f:
        data = bytearray(f.read())
    edit(data)
    with open(os.path.join(target, name + '.dbf'), 'wb') as f:
        f.write(data)


def header_size(data):
    return int.from_bytes(data[8:10], 'little')


def one_byte_larger_header(data):
    # A header one byte larger than its descriptors need: a 00 after the 0D.
    at = header_size(data)
    data[at:at] = b'\x00'
    data[8:10] = (at + 1).to_bytes(2, 'little')


def no_end_byte(data):
    assert data[-1] == 0x1A
    del data[-1]


def language_driver_65(data):
    # The other language driver byte that 866 tables carry.
    data[29] = 0x65


def blank_logical(data):
    # A logical field left blank (" ", as shapelib writes a null) beside the "?"
    # that python-dbf writes: the OK field of records 5 and 6.
    ok = 1 + 20 + 30 + 10 + 12
    record_size = int.from_bytes(data[10:12], 'little')
    for record in (4, 5):
        data[header_size(data) + record * record_size + ok] = ord(' ')


def record_size(data):
    return int.from_bytes(data[10:12], 'little')


def record_at(data, number):
    """The file offset of record number (from 1)."""
    return header_size(data) + (number - 1) * record_size(data)


def header_size_5000(data):
    # The header size says 5000: the records lie before it, where no reader looks.
    data[8:10] = (5000).to_bytes(2, 'little')


def count_too_large(data):
    # The count says 60 records; the file holds 6.
    data[4:8] = (60).to_bytes(4, 'little')


def last_record_cut(data):
    # A copy broken off in the middle of the last record (no end byte either).
    del data[record_at(data, 6) + record_size(data) // 2:]


def no_terminator(data):
    # The 0x0D behind the descriptors overwritten by a blank.
    at = header_size(data) - 1
    assert data[at] == 0x0D
    data[at] = 0x20


def no_end_byte_and_count_plus_one(data):
    # Records present but the count one too many, and no end byte.
    assert data[-1] == 0x1A
    del data[-1]
    count = int.from_bytes(data[4:8], 'little')
    data[4:8] = (count + 1).to_bytes(4, 'little')


def memo_references_past_end(data):
    # Record 2 refers to block 9999, far past the end of the memo file; record 4 to
    # block 400 (a memo file of a few blocks).
    note = 1 + 3 + 12
    for number, block in ((2, b'      9999'), (4, b'       400')):
        at = record_at(data, number) + note
        data[at:at + 10] = block


def values_that_do_not_read(data):
    # Record 1: the date 2024-13-45, record 2: the quantity "12a4", record 3: the
    # price "1.2.3", record 7: a deletion mark that is neither " " nor "*".
    qty, price, born = 1 + 20 + 30, 1 + 20 + 30 + 10, 1 + 20 + 30 + 10 + 12 + 1
    data[record_at(data, 1) + born:record_at(data, 1) + born + 8] = b'20241345'
    data[record_at(data, 2) + qty:record_at(data, 2) + qty + 10] = b'      12a4'
    data[record_at(data, 3) + price:record_at(data, 3) + price + 12] = b'       1.2.3'
    data[record_at(data, 7)] = ord('#')


def empty_file(data):
    del data[:]


def all_ff(data):
    data[:] = b'\xFF' * len(data)


def header_size_12(data):
    data[8:10] = (12).to_bytes(2, 'little')


def stub_100(data):
    # The first 100 bytes: the file ends inside the descriptors.
    del data[100:]


def text_file(data):
    # A text file named .dbf: the lines of a letter.
    data[:] = ('Уважаемые коллеги!\r\nВысылаю таблицу остатков за март.\r\n'
               'С уважением, бухгалтерия.\r\n' * 4).encode('cp1251')


# Damaged and foreign files for the damage tests (damaged/): the header does not fit
# the file (read-only), the file is no table (refused), the memo file is missing, or
# the values and memo references do not read (reported by the check).
DAMAGED_TABLES = [
    ('pydbf_types_cp866', 'patched_header_size_5000', header_size_5000, True),
    ('pydbf_deleted', 'patched_count_too_large', count_too_large, True),
    ('pydbf_deleted', 'patched_last_record_cut', last_record_cut, True),
    ('pydbf_cp1251', 'patched_no_terminator', no_terminator, True),
    ('pydbf_memo', 'patched_count_plus_one_no_end_byte', no_end_byte_and_count_plus_one, True),
    ('pydbf_memo', 'patched_memo_references_past_end', memo_references_past_end, True),
    ('pydbf_memo', 'patched_memo_file_missing', lambda data: None, False),
    ('pydbf_types_cp866', 'patched_values_that_do_not_read', values_that_do_not_read, True),
    ('pydbf_numbers', 'patched_empty_file', empty_file, True),
    ('pydbf_deleted', 'patched_all_ff', all_ff, True),
    ('pydbf_numbers', 'patched_header_size_12', header_size_12, True),
    ('pydbf_types_cp866', 'patched_stub_100', stub_100, True),
    ('pydbf_cp1251', 'patched_text_file', text_file, True),
]

PATCHED_TABLES = [
    ('pydbf_types_cp866', 'patched_header_plus_one', one_byte_larger_header),
    ('pydbf_deleted', 'patched_no_end_byte', no_end_byte),
    ('pydbf_numbers', 'patched_language_driver_65', language_driver_65),
    ('pydbf_types_cp866', 'patched_blank_logical', blank_logical),
]


def encoding_of(folder, base, data):
    cpg = os.path.join(folder, base + '.cpg')
    if os.path.exists(cpg):
        with open(cpg, encoding='ascii') as f:
            return f.read().strip().lower()
    return ANSI if data[29] == 0xC9 else OEM


def json_value(value):
    if isinstance(value, (datetime.date, datetime.datetime)):
        return value.isoformat()
    return value


def reading(folder, file_name, memo_name):
    """The reading of one table by dbfread: header facts, fields and every record
    in file order with its mark, its values and the stored text of its fields."""
    path = os.path.join(folder, file_name)
    with open(path, 'rb') as f:
        data = f.read()
    base = os.path.splitext(file_name)[0]
    encoding = encoding_of(folder, base, data)
    count = int.from_bytes(data[4:8], 'little')
    size = header_size(data)
    record_size = int.from_bytes(data[10:12], 'little')
    parsed = dbfread.DBF(path, encoding=encoding, char_decode_errors='strict')
    raw = dbfread.DBF(path, encoding=encoding, raw=True)
    fields = parsed.fields
    descriptors = [data[32 + 32 * i:64 + 32 * i] for i in range(len(fields))]
    end = size + count * record_size
    header = {
        'version': data[0], 'version_hex': '0x%02X' % data[0],
        'year_byte': data[1], 'month': data[2], 'day': data[3],
        'record_count': count, 'header_size': size,
        'header_size_minimal': 32 + 32 * len(fields) + 1,
        'record_size': record_size,
        'record_size_from_fields': 1 + sum(f.length for f in fields),
        'language_driver': data[29], 'byte_31': data[31],
        'terminator_bytes': data[32 + 32 * len(fields):size].hex(),
        'file_size': len(data), 'end_offset': end,
        'byte_at_end_offset': '0x%02X' % data[end] if end < len(data) else None,
        'descriptor_offsets_12_15': [int.from_bytes(d[12:16], 'little') for d in descriptors],
    }
    memo_header = None
    if memo_name:
        with open(os.path.join(folder, memo_name), 'rb') as f:
            memo = f.read()
        memo_header = {'file_size': len(memo),
                       'header_block_number': int.from_bytes(memo[0:4], 'little'),
                       'blocks_512_rounded_up': (len(memo) + 511) // 512}
    # dbfread yields the live and the deleted records apart; the marks put them in file order.
    live = zip(iter(parsed), iter(raw))
    gone = zip(iter(parsed.deleted), iter(raw.deleted))
    records = []
    for n in range(1, count + 1):
        mark = chr(data[size + (n - 1) * record_size])
        values, stored = next(gone if mark == '*' else live)
        records.append({'n': n, 'mark': mark,
                        'values': [json_value(v) for v in values.values()],
                        'raw': [v.decode(encoding) for v in stored.values()]})
    return {
        'file': file_name, 'memo_file': memo_name, 'reader': 'dbfread ' + dbfread.__version__,
        'encoding': encoding, 'header': header, 'memo_header': memo_header,
        'fields': [{'name': f.name, 'type': f.type, 'length': f.length, 'decimals': f.decimal_count}
                   for f in fields],
        'records_read': len(records),
        'live_records': sum(r['mark'] != '*' for r in records),
        'deleted_records': sum(r['mark'] == '*' for r in records),
        'records': records,
    }


def write_readings(folder):
    names = os.listdir(folder)
    for name in sorted(names):
        base, extension = os.path.splitext(name)
        if extension.lower() != '.dbf':
            continue
        memo = base + ('.DBT' if extension == '.DBF' else '.dbt')
        result = reading(folder, name, memo if memo in names else None)
        with open(os.path.join(folder, base + '.json'), 'w', encoding='utf-8') as f:
            json.dump(result, f, ensure_ascii=False, indent=1)
            f.write('\n')


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    damaged = os.path.join(folder, 'damaged')
    os.makedirs(damaged, exist_ok=True)
    for place in (folder, damaged):
        for name in os.listdir(place):
            if os.path.splitext(name)[1].lower() in ('.dbf', '.dbt', '.cpg', '.json'):
                os.remove(os.path.join(place, name))
    write_peer_tables(folder)
    for source, name, edit in PATCHED_TABLES:
        patch(folder, source, name, edit)
    for source, name, edit, memo in DAMAGED_TABLES:
        patch(folder, source, name, edit, damaged, memo)
    write_readings(folder)
    foxpro_tables.write_tables(os.path.join(folder, 'foxpro'))
    dbase_tables.write_tables(os.path.join(folder, 'dbase'))
    office_tables.write_tables(os.path.join(folder, 'office'))


if __name__ == '__main__':
    main()
