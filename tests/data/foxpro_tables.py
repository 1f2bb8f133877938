"""FoxPro and Visual FoxPro test tables of tests/data/foxpro, and their readings.

Called by make_tables.py. python-dbf writes the FoxPro 2 (0xF5) and Visual FoxPro
(0x30) tables with .fpt memos; the tables python-dbf cannot write (autoincrement
0x31, varchar and varbinary 0x32) are made here from the published layout. Each
NAME.json holds every record's values as dbfread reads them (its numbers, texts,
dates; binary memos as their size), whether python-dbf reads the value as null,
and for the hand-made tables the values written, where dbfread does not read the
type (V and Q values shorter than the field).
"""
import datetime
import decimal
import json
import os
import struct

import dbf
import dbfread

HEADER_DATE = (124, 3, 5)
LONG_MEMO = 'Длинная заметка: съешь же ещё этих мягких французских булок. ' * 9


def fix_header_date(path):
    with open(path, 'r+b') as f:
        f.seek(1)
        f.write(bytes(HEADER_DATE))


def pydbf_foxpro(folder, name, dbf_type, field_list, rows, deleted=(), codepage='cp866'):
    table = dbf.Table(os.path.join(folder, name), field_list, dbf_type=dbf_type, codepage=codepage)
    table.open(dbf.READ_WRITE)
    for row in rows:
        table.append(tuple(dbf.Null if v is NULL else v for v in row))
    for number in deleted:
        dbf.delete(table[number - 1])
    table.close()
    fix_header_date(os.path.join(folder, name + '.dbf'))


NULL = object()


def descriptor(name, type_letter, length, decimals=0, flags=0, offset=0, next_value=0, step=0):
    d = bytearray(32)
    d[0:len(name)] = name.encode('ascii')
    d[11] = ord(type_letter)
    d[12:16] = offset.to_bytes(4, 'little')
    d[16] = length
    d[17] = decimals
    d[18] = flags
    d[19:23] = next_value.to_bytes(4, 'little')
    d[23] = step
    return bytes(d)


def hand_table(folder, name, version, fields, records, language_driver=0x65):
    """A Visual FoxPro table from the published layout: fields are descriptor
    arguments, records the bytes of each record behind its deletion mark."""
    offset = 1
    descriptors = b''
    for f in fields:
        descriptors += descriptor(*f[:5], offset=offset, **(f[5] if len(f) > 5 else {}))
        offset += f[2]
    header_size = 32 + len(descriptors) + 1 + 263
    header = bytearray(32)
    header[0] = version
    header[1:4] = bytes(HEADER_DATE)
    header[4:8] = len(records).to_bytes(4, 'little')
    header[8:10] = header_size.to_bytes(2, 'little')
    header[10:12] = offset.to_bytes(2, 'little')
    header[29] = language_driver
    with open(os.path.join(folder, name + '.dbf'), 'wb') as f:
        f.write(bytes(header) + descriptors + b'\x0d' + b'\x00' * 263)
        for mark, body in records:
            assert len(body) == offset - 1, (name, len(body), offset)
            f.write(mark + body)
        f.write(b'\x1a')


def write_tables(folder):
    os.makedirs(folder, exist_ok=True)
    for entry in os.listdir(folder):
        os.remove(os.path.join(folder, entry))
    # Every field nullable, so that the null bits are the fields' own in order.
    pydbf_foxpro(folder, 'vfp_types', 'vfp',
                 'NAME C(20) null; QTY I null; PRICE Y null; WHEN T null; RATIO B null; '
                 'BORN D null; OK L null; SUM N(10,2) null; NOTE M null; PIC G null', [
                     ('Иванов Иван', 12, decimal.Decimal('12.3455'), datetime.datetime(2024, 3, 5, 10, 22, 5),
                      1.5, datetime.date(1999, 12, 31), True, 3.5, 'Заметка ёЁ №', b'\x01\x02\x03'),
                     (NULL,) * 10,
                     ('', 0, decimal.Decimal(0), None, 0.0, None, False, 0, '', b''),
                     ('Пётр', -2147483647, decimal.Decimal('-922337203685.4775'),
                      datetime.datetime(1900, 1, 1, 0, 0, 0), -1e300, datetime.date(2000, 2, 29), False,
                      -12345.67, LONG_MEMO, bytes(range(256)) * 3),
                     ('Удалённая', 2147483646, decimal.Decimal('0.0001'), datetime.datetime(9999, 12, 31, 23, 59, 58),
                      2.5e-300, datetime.date(1, 1, 1), True, 9999999.99, 'удалено', b'\xff'),
                 ], deleted=(5,))
    pydbf_foxpro(folder, 'vfp_plain', 'vfp', 'ID I; NAME C(12); NOTE M; PIC P', [
        (1, 'Первый', 'Текст первой записи', b'GIF89a'),
        (2, 'Второй', '', b''),
        (3, 'Третий', LONG_MEMO, b'\x00' * 200),
    ])
    pydbf_foxpro(folder, 'foxpro2_memo', 'fp', 'NAME C(16); QTY N(6,0); NOTE M; PIC G', [
        ('Сидоров', 7, 'Заметка FoxPro', b'\x10\x20'),
        ('Без заметки', -5, '', b''),
        ('Длинная', 123456, LONG_MEMO, b'x' * 1000),
    ], codepage='cp1251')
    # Autoincrement (0x31): ID counts from 10 in steps of 5; the next value is 20.
    hand_table(folder, 'vfp_autoinc', 0x31, [
        ('ID', 'I', 4, 0, 0x0C, {'next_value': 20, 'step': 5}),
        ('NAME', 'C', 10, 0, 0),
    ], [(b' ', struct.pack('<i', 10) + 'Первая'.encode('cp866').ljust(10)),
        (b' ', struct.pack('<i', 15) + 'Вторая'.encode('cp866').ljust(10))])
    # Varchar and varbinary (0x32): bit 0 of _NullFlags marks CODE shorter than 8
    # (its length in the last byte), bit 1 BLOB shorter than 6, bit 2 a null TAG.
    def var(data, width):
        return data.ljust(width - 1, b'\x00') + bytes([len(data)]) if len(data) < width else data
    hand_table(folder, 'vfp_varchar', 0x32, [
        ('CODE', 'V', 8, 0, 0),
        ('BLOB', 'Q', 6, 0, 0x04),
        ('TAG', 'C', 4, 0, 0x02),
        ('_NullFlags', '0', 1, 0, 0x05),
    ], [(b' ', 'Код'.encode('cp866').ljust(7, b'\x00') + b'\x03' + var(b'\x01\x02', 6) + b'ab  ' + b'\x03'),
        (b' ', 'Полностью'.encode('cp866')[:8] + b'\x09' * 6 + b'    ' + b'\x04'),
        (b' ', var(b'', 8) + var(b'', 6) + b'cdef' + b'\x03')])
    for name, written in (('vfp_types', None), ('vfp_plain', None), ('foxpro2_memo', None),
                          ('vfp_autoinc', [[10, 'Первая'], [15, 'Вторая']]),
                          ('vfp_varchar', [['Код', {'bytes': 2}, 'ab'],
                                           ['Полность', {'bytes': 6}, None],
                                           ['', {'bytes': 0}, 'cdef']])):
        with open(os.path.join(folder, name + '.json'), 'w', encoding='utf-8') as f:
            json.dump(reading(folder, name, written), f, ensure_ascii=False, indent=1)
            f.write('\n')


def json_value(value):
    if isinstance(value, datetime.datetime):
        return value.isoformat()
    if isinstance(value, datetime.date):
        return value.isoformat()
    if isinstance(value, decimal.Decimal):
        return float(value)
    if isinstance(value, bytes):
        return {'bytes': len(value)}
    return value


def reading(folder, name, written):
    path = os.path.join(folder, name + '.dbf')
    with open(path, 'rb') as f:
        data = f.read()
    encoding = 'cp1251' if data[29] in (0xC9, 0x57) else 'cp866'
    count = int.from_bytes(data[4:8], 'little')
    size = int.from_bytes(data[8:10], 'little')
    record_size = int.from_bytes(data[10:12], 'little')
    marks = [chr(data[size + n * record_size]) for n in range(count)]
    if written is not None:
        # Values as written; None stands for a null.
        fields = []
        at = 32
        while data[at] != 0x0D:
            if data[at + 11] != ord('0'):
                fields.append({'name': data[at:at + 11].rstrip(b'\0').decode('ascii'),
                               'type': chr(data[at + 11]), 'length': data[at + 16]})
            at += 32
        records = [{'n': n + 1, 'mark': marks[n], 'values': values, 'nulls': [v is None for v in values]}
                   for n, values in enumerate(written)]
        reader = 'written here'
    else:
        table = dbfread.DBF(path, encoding=encoding, char_decode_errors='strict', load=True)
        shown = [f for f in table.fields if f.type != '0']
        fields = [{'name': f.name, 'type': f.type, 'length': f.length} for f in shown]
        peer = dbf.Table(path)
        peer.open()
        nulls = [[v is dbf.Null for v in record] for record in peer]
        peer.close()
        live, gone = iter(table.records), iter(table.deleted)
        records = []
        for n in range(count):
            record = next(gone if marks[n] == '*' else live)
            records.append({'n': n + 1, 'mark': marks[n],
                            'values': [json_value(record[f.name]) for f in shown], 'nulls': nulls[n]})
        reader = 'dbfread ' + dbfread.__version__ + ', nulls by python-dbf'
    return {'file': name + '.dbf', 'version': data[0], 'encoding': encoding, 'reader': reader,
            'fields': fields, 'records': records}
