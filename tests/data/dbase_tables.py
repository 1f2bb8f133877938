"""dBase IV, dBase 7 and Clipper test tables of tests/data/dbase, made here from the
published layouts, and their readings.

Called by make_tables.py. No peer writes dBase IV memo files, so the tables are
built byte by byte: the .dbt header holds the next free block (bytes 0-3) and the
block size (bytes 20-21); each memo begins with FF FF 08 00 and its length, its
8-byte block header included, and ends with 1F 1A. Each NAME.json holds the values
written; where dBase IV memos of 512-byte blocks are read by dbfread, the script
checks that it reads the same.
"""
import datetime
import json
import os
import struct

import dbfread

HEADER_DATE = (124, 3, 5)
LONG_MEMO = 'Заметка dBase IV: съешь же ещё этих мягких французских булок. ' * 20


def descriptor(name, type_letter, length, decimals=0):
    d = bytearray(32)
    d[0:len(name)] = name.encode('ascii')
    d[11] = ord(type_letter)
    d[16] = length
    d[17] = decimals
    return bytes(d)


def memo_file(path, block_size, memos):
    """Writes the memos from the first block behind the header; their numbers."""
    header_blocks = max(1, -(-512 // block_size))
    data = bytearray(header_blocks * block_size)
    numbers = []
    for memo in memos:
        if memo is None:
            numbers.append(0)
            continue
        numbers.append(len(data) // block_size)
        body = b'\xff\xff\x08\x00' + (8 + len(memo)).to_bytes(4, 'little') + memo + b'\x1f\x1a'
        data += body + b'\x00' * (-len(body) % block_size)
    data[0:4] = (len(data) // block_size).to_bytes(4, 'little')
    data[20:22] = block_size.to_bytes(2, 'little')
    with open(path, 'wb') as f:
        f.write(data)
    return numbers


def table(folder, name, version, block_size, rows, encoding='cp866', language_driver=0x65):
    """NAME C(20), QTY N(5,0), NOTE M(10); rows of (name, qty, memo or None, deleted)."""
    base = os.path.join(folder, name)
    numbers = memo_file(base + '.dbt', block_size, [None if r[2] is None else r[2].encode(encoding) for r in rows])
    fields = [('NAME', 'C', 20), ('QTY', 'N', 5), ('NOTE', 'M', 10)]
    header = bytearray(32)
    header[0] = version
    header[1:4] = bytes(HEADER_DATE)
    header[4:8] = len(rows).to_bytes(4, 'little')
    header[8:10] = (32 + 32 * len(fields) + 1).to_bytes(2, 'little')
    header[10:12] = (1 + 20 + 5 + 10).to_bytes(2, 'little')
    header[29] = language_driver
    with open(base + '.dbf', 'wb') as f:
        f.write(bytes(header) + b''.join(descriptor(*d) for d in fields) + b'\x0d')
        for (text, qty, memo, deleted), number in zip(rows, numbers):
            f.write(b'*' if deleted else b' ')
            f.write(text.encode(encoding).ljust(20))
            f.write(str(qty).rjust(5).encode('ascii'))
            f.write((str(number) if number else '').rjust(10).encode('ascii'))
        f.write(b'\x1a')
    written = {'file': name + '.dbf', 'version': version, 'encoding': encoding, 'reader': 'written here',
               'fields': [{'name': n, 'type': t, 'length': l} for n, t, l in fields],
               'records': [{'n': i + 1, 'mark': '*' if r[3] else ' ', 'values': [r[0], r[1], r[2] or ''],
                            'nulls': [False] * 3} for i, r in enumerate(rows)]}
    with open(base + '.json', 'w', encoding='utf-8') as f:
        json.dump(written, f, ensure_ascii=False, indent=1)
        f.write('\n')
    return base


ROWS = [
    ('Иванов', 12, 'Короткая заметка', False),
    ('Без заметки', -3, None, False),
    ('Длинная', 99999, LONG_MEMO, False),
    ('Удалённая', 0, 'удалено', True),
    ('Пустая', 1, '', False),
]


def write_tables(folder):
    os.makedirs(folder, exist_ok=True)
    for entry in os.listdir(folder):
        os.remove(os.path.join(folder, entry))
    base = table(folder, 'dbase4_memo', 0x8B, 512, ROWS)
    # dbfread reads dBase IV memos of 512-byte blocks (up to their 1F end mark).
    read = [r['NOTE'] or '' for r in dbfread.DBF(base + '.dbf', encoding='cp866', load=True).records]
    assert read == [r[2] or '' for r in ROWS if not r[3]], read
    table(folder, 'dbase4_block1024', 0x8B, 1024, ROWS)
    table(folder, 'dbase4_cp1251', 0x7B, 64, ROWS, encoding='cp1251', language_driver=0xC9)
    # A dBase III header (0x83) with a memo file of the dBase IV layout.
    table(folder, 'dbase3_header_dbase4_memo', 0x83, 512, ROWS)
    dbase7_table(folder)
    clipper_table(folder)


def dbase7_integer(value):
    return ((value & 0xFFFFFFFF) ^ 0x80000000).to_bytes(4, 'big')


def dbase7_double(value):
    bits = int.from_bytes(struct.pack('>d', value), 'big')
    bits = (~bits & 0xFFFFFFFFFFFFFFFF) if bits & (1 << 63) else bits | (1 << 63)
    return bits.to_bytes(8, 'big')


def dbase7_stamp(moment):
    if moment is None:
        return b'\x00' * 8
    day = moment.date().toordinal() + 1721425
    ms = ((moment.hour * 60 + moment.minute) * 60 + moment.second) * 1000
    return day.to_bytes(4, 'big') + ms.to_bytes(4, 'big')


def dbase7_descriptor(name, type_letter, length, decimals=0, next_value=0):
    d = bytearray(48)
    d[0:len(name)] = name.encode('ascii')
    d[32] = ord(type_letter)
    d[33] = length
    d[34] = decimals
    d[40:44] = next_value.to_bytes(4, 'little')
    return bytes(d)


def dbase7_table(folder):
    """dBase 7 (0x8C): 48-byte descriptors behind the header and the language driver
    name, I, + (next value 4), O and @ stored as ordered big-endian bytes, memos of the
    dBase IV layout, a field name of 20 characters."""
    base = os.path.join(folder, 'dbase7_types')
    rows = [
        ('Иванов', 1, 12, 1.5, datetime.datetime(2024, 3, 5, 10, 22, 5), '20240305', 'Заметка 7', b'\x01\x02\x03'),
        ('Пётр', 2, -2147483647, -1e300, datetime.datetime(1900, 1, 1), '19991231', None, None),
        ('', 3, 0, 0.0, None, '        ', LONG_MEMO, b''),
    ]
    memos = []
    for r in rows:
        memos.append(None if r[6] is None else r[6].encode('cp1251'))
        memos.append(None if r[7] is None else r[7])
    numbers = memo_file(base + '.dbt', 512, memos)
    fields = [('NAME', 'C', 20), ('ID', '+', 4), ('QUANTITY_OF_GOODS_20', 'I', 4), ('RATIO', 'O', 8),
              ('STAMP', '@', 8), ('BORN', 'D', 8), ('NOTE', 'M', 10), ('BLOB', 'B', 10)]
    header = bytearray(32)
    header[0] = 0x8C
    header[1:4] = bytes(HEADER_DATE)
    header[4:8] = len(rows).to_bytes(4, 'little')
    header_size = 32 + 36 + 48 * len(fields) + 1
    header[8:10] = header_size.to_bytes(2, 'little')
    header[10:12] = (1 + sum(f[2] for f in fields)).to_bytes(2, 'little')
    header[29] = 0xC9
    driver = b'DBWINRU0'.ljust(32, b'\x00') + b'\x00' * 4
    descriptors = b''.join(dbase7_descriptor(n, t, l, next_value=4 if t == '+' else 0) for n, t, l in fields)
    with open(base + '.dbf', 'wb') as f:
        f.write(bytes(header) + driver + descriptors + b'\x0d')
        for i, r in enumerate(rows):
            note, blob = numbers[2 * i], numbers[2 * i + 1]
            f.write(b' ' + r[0].encode('cp1251').ljust(20) + dbase7_integer(r[1]) + dbase7_integer(r[2]) +
                    dbase7_double(r[3]) + dbase7_stamp(r[4]) + r[5].encode('ascii') +
                    (str(note) if note else '').rjust(10).encode('ascii') +
                    (str(blob) if blob else '').rjust(10).encode('ascii'))
        f.write(b'\x1a')
    values = [[r[0], r[1], r[2], r[3], r[4].isoformat() if r[4] else None,
               '%s-%s-%s' % (r[5][:4], r[5][4:6], r[5][6:]) if r[5].strip() else None,
               r[6] or '', {'bytes': len(r[7])} if r[7] else {'bytes': 0}] for r in rows]
    written = {'file': 'dbase7_types.dbf', 'version': 0x8C, 'encoding': 'cp1251', 'reader': 'written here',
               'fields': [{'name': n, 'type': t, 'length': l} for n, t, l in fields],
               'records': [{'n': i + 1, 'mark': ' ', 'values': v, 'nulls': [False] * len(fields)}
                           for i, v in enumerate(values)]}
    with open(base + '.json', 'w', encoding='utf-8') as f:
        json.dump(written, f, ensure_ascii=False, indent=1)
        f.write('\n')


def clipper_table(folder):
    """Clipper (0x03) character fields longer than 255: the length's low byte in
    descriptor byte 16, its high byte in the decimals byte 17; the record size counts
    the whole lengths. Values fill the long fields to their last character."""
    base = os.path.join(folder, 'clipper_long_fields')
    fields = [('NAME', 'C', 10), ('BODY', 'C', 300), ('QTY', 'N', 5), ('TAIL', 'C', 520)]
    rows = [
        ('Иванов', ('Длинный текст Clipper. ' * 14)[:299] + '|', 12, 'хвост ' + 'я' * 500 + ' конец'),
        ('Пустые', '', -3, ''),
        ('Короткий', 'начало', 0, ('ёЁ' * 260)[:519] + '!'),
    ]
    header = bytearray(32)
    header[0] = 0x03
    header[1:4] = bytes(HEADER_DATE)
    header[4:8] = len(rows).to_bytes(4, 'little')
    header[8:10] = (32 + 32 * len(fields) + 1).to_bytes(2, 'little')
    header[10:12] = (1 + sum(f[2] for f in fields)).to_bytes(2, 'little')
    header[29] = 0x65
    descriptors = b''.join(descriptor(n, t, l & 0xFF, l >> 8 if t == 'C' else 0) for n, t, l in fields)
    with open(base + '.dbf', 'wb') as f:
        f.write(bytes(header) + descriptors + b'\x0d')
        for r in rows:
            f.write(b' ')
            for (n, t, l), value in zip(fields, r):
                cell = str(value).rjust(l) if t == 'N' else value.ljust(l)
                assert len(cell) == l, (n, len(cell))
                f.write(cell.encode('cp866'))
        f.write(b'\x1a')
    written = {'file': 'clipper_long_fields.dbf', 'version': 0x03, 'encoding': 'cp866', 'reader': 'written here',
               'fields': [{'name': n, 'type': t, 'length': l} for n, t, l in fields],
               'records': [{'n': i + 1, 'mark': ' ', 'values': list(r), 'nulls': [False] * len(fields)}
                           for i, r in enumerate(rows)]}
    with open(base + '.json', 'w', encoding='utf-8') as f:
        json.dump(written, f, ensure_ascii=False, indent=1)
        f.write('\n')
