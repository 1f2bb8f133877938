#!/usr/bin/env python3
"""Writes the sample table clients.dbf + clients.dbt: a dBase III table with a memo
file, Russian text in code page 866, numeric, date, logical and memo fields, and one
record marked deleted. Run from anywhere; the files go beside this script."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
BLOCK = 512

FIELDS = [  # name, type, length, decimals
    ("ID", "N", 5, 0),
    ("NAME", "C", 30, 0),
    ("CITY", "C", 16, 0),
    ("BALANCE", "N", 10, 2),
    ("BIRTH", "D", 8, 0),
    ("VIP", "L", 1, 0),
    ("NOTES", "M", 10, 0),
]

# name, city, balance, birth (yyyymmdd), vip, note (empty: no memo), deleted
RECORDS = [
    ("Иванов Иван Иванович", "Москва", 1520.50, "19750314", True, "Постоянный клиент.\r\nСкидка 5%.", False),
    ("Петрова Анна Сергеевна", "Санкт-Петербург", 320.00, "19880702", False, "", False),
    ("Сидоров Пётр Алексеевич", "Казань", -45.10, "19621130", False, "Долг по счёту № 17.", False),
    ("Кузнецова Мария Ивановна", "Новосибирск", 0.00, "19910115", False, "", False),
    ("Смирнов Алексей Павлович", "Екатеринбург", 12890.75, "19790522", True, "Оптовые закупки.\r\nЗвонить после 15:00.", False),
    ("Попова Елена Викторовна", "Самара", 77.30, "19840809", False, "", True),
    ("Васильев Дмитрий Олегович", "Омск", 410.00, "19700101", False, "", False),
    ("Соколова Ольга Николаевна", "Ростов-на-Дону", 2300.00, "19950228", True, "Предпочитает доставку.", False),
    ("Михайлов Сергей Юрьевич", "Уфа", 15.99, "19680617", False, "", False),
    ("Новикова Татьяна Андреевна", "Красноярск", 980.40, "19821003", False, "", False),
    ("Фёдоров Николай Ильич", "Пермь", 5600.00, "19571224", True, "Ветеран компании.", False),
    ("Морозова Ирина Петровна", "Воронеж", 130.00, "19990411", False, "", False),
    ("Волков Андрей Михайлович", "Волгоград", 45.00, "19860930", False, "", False),
    ("Алексеева Наталья Романовна", "Краснодар", 870.25, "19770720", False, "Новый адрес с марта.", False),
    ("Лебедев Максим Евгеньевич", "Саратов", 0.50, "20010105", False, "", False),
    ("Семёнова Юлия Артёмовна", "Тюмень", 3120.00, "19930313", True, "", False),
    ("Егоров Владимир Степанович", "Тольятти", 260.00, "19650808", False, "", False),
    ("Павлова Светлана Игоревна", "Ижевск", 99.90, "19890426", False, "Просила счёт на e-mail.", False),
    ("Козлов Роман Денисович", "Барнаул", 1450.00, "19740219", False, "", False),
    ("Степанова Галина Фёдоровна", "Ульяновск", 610.80, "19600912", False, "", False),
]


def cp866(text):
    return text.encode("cp866")


def field_bytes(field, value):
    name, ftype, length, decimals = field
    if ftype == "C":
        data = cp866(value).ljust(length, b" ")
    elif ftype == "N":
        data = (("%.*f" % (decimals, value)) if decimals else str(value)).encode("ascii").rjust(length, b" ")
    elif ftype == "D":
        data = value.encode("ascii")
    elif ftype == "L":
        data = b"T" if value else b"F"
    else:  # M: the memo's first block as a right-aligned number, blank without memo
        data = (str(value).encode("ascii") if value else b"").rjust(length, b" ")
    assert len(data) == length, (name, data)
    return data


def main():
    memo_blocks = [b""]  # block 0: the header, filled in at the end
    rows = []
    for i, (name, city, balance, birth, vip, note, deleted) in enumerate(RECORDS, start=1):
        block = 0
        if note:
            block = len(memo_blocks)
            text = cp866(note) + b"\x1a\x1a"
            padded = text.ljust(-(-len(text) // BLOCK) * BLOCK, b"\x00")
            for k in range(0, len(padded), BLOCK):
                memo_blocks.append(padded[k:k + BLOCK])
        values = [i, name, city, balance, birth, vip, block]
        record = (b"*" if deleted else b" ") + b"".join(field_bytes(f, v) for f, v in zip(FIELDS, values))
        rows.append(record)

    record_length = 1 + sum(f[2] for f in FIELDS)
    header_length = 32 + 32 * len(FIELDS) + 1
    # Version 0x83: dBase III with memo; last change 2024-03-05 (fixed, so the output is
    # stable); byte 29, the language driver, 0x26 names code page 866 for other readers.
    header = struct.pack("<BBBBIHH17xB2x", 0x83, 124, 3, 5, len(rows), header_length, record_length, 0x26)
    descriptors = b""
    offset = 1
    for name, ftype, length, decimals in FIELDS:
        descriptors += struct.pack("<11scIBB14x", name.encode("ascii"), ftype.encode("ascii"),
                                   offset, length, decimals)
        offset += length
    with open(os.path.join(HERE, "clients.dbf"), "wb") as f:
        f.write(header + descriptors + b"\x0d" + b"".join(rows) + b"\x1a")

    memo_blocks[0] = struct.pack("<I", len(memo_blocks)).ljust(BLOCK, b"\x00")
    with open(os.path.join(HERE, "clients.dbt"), "wb") as f:
        f.write(b"".join(memo_blocks))


if __name__ == "__main__":
    main()
