"""CSV files written by LibreOffice headless (package libreoffice-calc-nogui), for the
import tests: a spreadsheet in the flat OpenDocument format, with typed cells (texts,
numbers with decimals, dates, logicals), saved as CSV in two ways. Called by
make_tables.py; the outputs are committed.

    office_utf8.csv     ',' between fields, UTF-8, numbers 12.50, dates 2024-03-05
    office_cp1251.csv   ';' between fields, Windows 1251, numbers 12,50, dates 05.03.2024
"""
import os
import shutil
import subprocess
import tempfile

ROWS = [
    # NAME (text), QTY (number, 2 decimals), DAY (date), OK (logical), NOTE (text)
    ('Иванов Иван', 12.5, '2024-03-05', True, 'Запятая, и "кавычки"'),
    ('Пётр Петров', -3.25, '1999-12-31', False, 'Две\nстроки'),
    ('Ёлкин; точка с запятой', 0, '2000-02-29', True, ''),
    ('Latin', 1234.75, None, None, 'plain'),
]

STYLES = {
    # (language, country, date order)
    'utf8': ('en', 'US', 'iso'),
    'cp1251': ('ru', 'RU', 'ru'),
}


def spreadsheet(language, country, dates):
    date_parts = ('<number:year number:style="long"/><number:text>-</number:text>'
                  '<number:month number:style="long"/><number:text>-</number:text>'
                  '<number:day number:style="long"/>') if dates == 'iso' else (
                  '<number:day number:style="long"/><number:text>.</number:text>'
                  '<number:month number:style="long"/><number:text>.</number:text>'
                  '<number:year number:style="long"/>')
    head = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <number:number-style style:name="N2" number:language="%(lang)s" number:country="%(country)s">
  <number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/>
 </number:number-style>
 <number:date-style style:name="D1" number:language="%(lang)s" number:country="%(country)s">%(date)s</number:date-style>
 <style:style style:name="cN" style:family="table-cell" style:data-style-name="N2"/>
 <style:style style:name="cD" style:family="table-cell" style:data-style-name="D1"/>
</office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="Sheet1">
''' % {'lang': language, 'country': country, 'date': date_parts}
    cells = ['<table:table-row>' + ''.join(
        '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % name
        for name in ('NAME', 'QTY', 'DAY', 'OK', 'NOTE')) + '</table:table-row>']
    for name, qty, day, ok, note in ROWS:
        row = ['<table:table-cell office:value-type="string">%s</table:table-cell>' %
               ''.join('<text:p>%s</text:p>' % line.replace('&', '&amp;').replace('<', '&lt;')
                       for line in name.split('\n'))]
        row.append('<table:table-cell table:style-name="cN" office:value-type="float" office:value="%s"/>' % qty)
        row.append('<table:table-cell table:style-name="cD" office:value-type="date" office:date-value="%s"/>' % day
                   if day else '<table:table-cell/>')
        row.append('<table:table-cell office:value-type="boolean" office:boolean-value="%s"/>' %
                   ('true' if ok else 'false') if ok is not None else '<table:table-cell/>')
        row.append('<table:table-cell office:value-type="string">%s</table:table-cell>' %
                   ''.join('<text:p>%s</text:p>' % line.replace('&', '&amp;').replace('<', '&lt;')
                           for line in note.split('\n')) if note else '<table:table-cell/>')
        cells.append('<table:table-row>' + ''.join(row) + '</table:table-row>')
    return head + '\n'.join(cells) + '\n</table:table></office:spreadsheet></office:body></office:document>\n'


def write_tables(folder):
    os.makedirs(folder, exist_ok=True)
    filters = {'utf8': '44,34,76', 'cp1251': '59,34,34'}
    with tempfile.TemporaryDirectory() as work:
        for name, (language, country, dates) in STYLES.items():
            source = os.path.join(work, 'office_%s.fods' % name)
            with open(source, 'w', encoding='utf-8') as f:
                f.write(spreadsheet(language, country, dates))
            subprocess.run(['soffice', '-env:UserInstallation=file://' + os.path.join(work, 'profile'),
                            '--headless', '--convert-to', 'csv:Text - txt - csv (StarCalc):' + filters[name],
                            '--outdir', work, source], check=True, stdout=subprocess.DEVNULL)
            shutil.copyfile(os.path.join(work, 'office_%s.csv' % name), os.path.join(folder, 'office_%s.csv' % name))


if __name__ == '__main__':
    write_tables(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'office'))
