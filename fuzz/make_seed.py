#!/usr/bin/env python3
"""Writes one fuzzer input from a table: the operations byte, the record and field
bytes, the data file's length, the data file and the memo file (TableFuzzer.cpp).
Usage: make_seed.py OUT OPERATIONS RECORD FIELD DATA_FILE [MEMO_FILE]"""
import struct
import sys


def main():
    out, operations, record, field, data_path = sys.argv[1:6]
    data = open(data_path, "rb").read()[:0xFFFF]
    memo = open(sys.argv[6], "rb").read() if len(sys.argv) > 6 else b""
    head = bytes([int(operations, 0), int(record, 0), int(field, 0)]) + struct.pack("<H", len(data))
    with open(out, "wb") as f:
        f.write(head + data + memo)


if __name__ == "__main__":
    main()
