"""dBase IV test tables of tests/data/dbase, made here from the published layouts,
and their readings.

Called by make_tables.py. No peer writes dBase IV memo files, so the tables are
built byte by byte: the .dbt header holds the next free block (bytes 0-3) and the
block size (bytes 20-21); each memo begins with FF FF 08 00 and its length, its
8-byte block header included, and ends with 1F 1A. Each NAME.json holds the values
written; where dBase IV memos of 512-byte blocks are read by dbfread, the script
checks that it reads the same.
"""
import json
import os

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
