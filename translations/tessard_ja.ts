<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name>Bitmap</name>
    <message>
        <source>Bitmap size %1 x %2 is too large: the limit is %3 pixels</source>
        <translation>画像の大きさ %1 × %2 は大きすぎます（上限は %3 ピクセルです）</translation>
    </message>
</context>
<context>
    <name>BmpFile</name>
    <message>
        <source>Invalid BMP file: file is truncated in the file header</source>
        <translation>BMP ファイルが正しくありません：ファイルヘッダーの途中でファイルが終わっています</translation>
    </message>
    <message>
        <source>Invalid BMP file: file is truncated in the bitmap header</source>
        <translation>BMP ファイルが正しくありません：ビットマップヘッダーの途中でファイルが終わっています</translation>
    </message>
    <message>
        <source>Invalid BMP file: file is truncated in the bit-field masks</source>
        <translation>BMP ファイルが正しくありません：ビットフィールドのマスクの途中でファイルが終わっています</translation>
    </message>
    <message>
        <source>Invalid BMP file: file is truncated in the colour table</source>
        <translation>BMP ファイルが正しくありません：カラーテーブルの途中でファイルが終わっています</translation>
    </message>
    <message>
        <source>Invalid BMP file: file is truncated in the pixel data</source>
        <translation>BMP ファイルが正しくありません：ピクセルデータの途中でファイルが終わっています</translation>
    </message>
    <message>
        <source>Invalid BMP file: file is truncated in the RLE data</source>
        <translation>BMP ファイルが正しくありません：RLE データの途中でファイルが終わっています</translation>
    </message>
    <message>
        <source>Invalid BMP file: unsupported bitmap header size %1</source>
        <translation>BMP ファイルが正しくありません：ビットマップヘッダーの大きさ %1 には対応していません</translation>
    </message>
    <message>
        <source>Invalid BMP file: negative width %1</source>
        <translation>BMP ファイルが正しくありません：幅が負の値（%1）です</translation>
    </message>
    <message>
        <source>Invalid BMP file: picture size %1 x %2 exceeds the limit of %3 pixels</source>
        <translation>BMP ファイルが正しくありません：画像の大きさ %1 × %2 が上限の %3 ピクセルを超えています</translation>
    </message>
    <message>
        <source>Invalid BMP file: unsupported bit count %1</source>
        <translation>BMP ファイルが正しくありません：1 ピクセルあたり %1 ビットの画像には対応していません</translation>
    </message>
    <message>
        <source>Invalid BMP file: RLE compression %1 with %2 bits per pixel</source>
        <translation>BMP ファイルが正しくありません：RLE 圧縮 %1 が 1 ピクセルあたり %2 ビットの画像に使われています</translation>
    </message>
    <message>
        <source>Invalid BMP file: bit-field masks with %1 bits per pixel (only 16 or 32)</source>
        <translation>BMP ファイルが正しくありません：ビットフィールドのマスクが 1 ピクセルあたり %1 ビットの画像にあります（使えるのは 16 ビットか 32 ビットだけです）</translation>
    </message>
    <message>
        <source>Invalid BMP file: unsupported compression %1</source>
        <translation>BMP ファイルが正しくありません：圧縮形式 %1 には対応していません</translation>
    </message>
    <message>
        <source>Invalid BMP file: colour table of %1 entries (at most 256)</source>
        <translation>BMP ファイルが正しくありません：カラーテーブルに %1 色あります（256 色までです）</translation>
    </message>
    <message>
        <source>Invalid BMP file: file is truncated in the pixel data (%1 bytes for %2 rows of %3)</source>
        <translation>BMP ファイルが正しくありません：ピクセルデータの途中でファイルが終わっています（%3 バイトの行が %2 行あるはずですが、%1 バイトしかありません）</translation>
    </message>
    <message>
        <source>Invalid BMP file: the file does not start with &quot;BM&quot;</source>
        <translation>BMP ファイルが正しくありません：ファイルが「BM」で始まっていません</translation>
    </message>
    <message>
        <source>Invalid BMP file: pixel data offset %1 points into the headers</source>
        <translation>BMP ファイルが正しくありません：ピクセルデータの位置 %1 がヘッダーの中を指しています</translation>
    </message>
    <message>
        <source>Invalid BMP file: pixel data offset %1 lies past the end of the file</source>
        <translation>BMP ファイルが正しくありません：ピクセルデータの位置 %1 がファイルの終わりより後ろです</translation>
    </message>
    <message>
        <source>Invalid BMP RLE data: pixels past the last row (row %1, byte %2)</source>
        <translation>BMP ファイルの RLE データが正しくありません：最後の行より後にピクセルがあります（行 %1、バイト %2）</translation>
    </message>
    <message>
        <source>Invalid BMP RLE data: run of %1 pixels past the end of the row (row %2, byte %3)</source>
        <translation>BMP ファイルの RLE データが正しくありません：%1 ピクセルの連なりが行の終わりを越えています（行 %2、バイト %3）</translation>
    </message>
    <message>
        <source>Invalid BMP RLE data: absolute run past the end of the data (row %1, byte %2)</source>
        <translation>BMP ファイルの RLE データが正しくありません：絶対モードのピクセル列の途中でデータが終わっています（行 %1、バイト %2）</translation>
    </message>
    <message>
        <source>Invalid BMP RLE data: delta past the end of the data (row %1, byte %2)</source>
        <translation>BMP ファイルの RLE データが正しくありません：位置の移動（デルタ）の途中でデータが終わっています（行 %1、バイト %2）</translation>
    </message>
    <message>
        <source>Invalid BMP RLE data: delta moves outside the picture (row %1, byte %2)</source>
        <translation>BMP ファイルの RLE データが正しくありません：位置の移動（デルタ）の行き先が画像の外です（行 %1、バイト %2）</translation>
    </message>
    <message>
        <source>Bitmap too large for a BMP file (more than 4 GB)</source>
        <translation>画像が大きすぎて BMP ファイルにできません（4 GB を超えます）</translation>
    </message>
    <message>
        <source>The alpha plane does not fit the picture</source>
        <translation>アルファ値の面が画像の大きさと合いません</translation>
    </message>
</context>
<context>
    <name>CellFile</name>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
</context>
<context>
    <name>CellNames</name>
    <message>
        <source>the name template &quot;%1&quot; holds a &quot;/&quot;; cells go into one folder</source>
        <translation>ファイル名の形「%1」に「/」があります（セルはすべて一つのフォルダに入ります）</translation>
    </message>
    <message>
        <source>the name template holds a NUL character</source>
        <translation>ファイル名の形に NUL 文字があります</translation>
    </message>
    <message>
        <source>unmatched &quot;}&quot; in the name template &quot;%1&quot; (write &quot;}}&quot;)</source>
        <translation>ファイル名の形「%1」に対になる「{」のない「}」があります（「}」そのものは「}}」と書きます）</translation>
    </message>
    <message>
        <source>unclosed &quot;{&quot; in the name template &quot;%1&quot;</source>
        <translation>ファイル名の形「%1」の「{」が閉じていません</translation>
    </message>
    <message>
        <source>unknown field {%1} in the name template (known: {name}, {row}, {col}, {index})</source>
        <translation>ファイル名の形に不明な欄 {%1} があります（使える欄：{name}、{row}、{col}、{index}）</translation>
    </message>
    <message>
        <source>invalid field {%1}: only {row}, {col} and {index} take a width, written as :0N with N from 1 to %2</source>
        <translation>欄 {%1} が正しくありません：桁数を付けられるのは {row}、{col}、{index} だけで、:0N（N は 1 から %2）と書きます</translation>
    </message>
    <message>
        <source>the name template is empty</source>
        <translation>ファイル名の形が空です</translation>
    </message>
</context>
<context>
    <name>ClipboardBitmap</name>
    <message>
        <source>Clipboard bitmap: data too short for a bitmap header</source>
        <translation>クリップボードのビットマップ：データが短すぎてビットマップヘッダーが入っていません</translation>
    </message>
    <message>
        <source>Clipboard bitmap: invalid bitmap header size</source>
        <translation>クリップボードのビットマップ：ビットマップヘッダーの大きさが正しくありません</translation>
    </message>
    <message>
        <source>Clipboard bitmap: colour table runs past the data</source>
        <translation>クリップボードのビットマップ：カラーテーブルがデータの終わりを越えています</translation>
    </message>
    <message>
        <source>Clipboard bitmap: data too large for a bitmap file</source>
        <translation>クリップボードのビットマップ：データが大きすぎてビットマップファイルにできません</translation>
    </message>
</context>
<context>
    <name>FileError</name>
    <message>
        <source>Cannot write &quot;%1&quot;: %2</source>
        <translation>「%1」に書き込めません：%2</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>フォルダです</translation>
    </message>
    <message>
        <source>the file is read-only</source>
        <translation>読み取り専用のファイルです</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;: %2</source>
        <translation>ファイル「%1」を作成できません：%2</translation>
    </message>
    <message>
        <source>Cannot create folder &quot;%1&quot;: %2</source>
        <translation>フォルダ「%1」を作成できません：%2</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;: %2</source>
        <translation>ファイル「%1」を開けません：%2</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;: %2</source>
        <translation>ファイル「%1」を読み込めません：%2</translation>
    </message>
    <message>
        <source>Cannot write file &quot;%1&quot;: %2</source>
        <translation>ファイル「%1」に書き込めません：%2</translation>
    </message>
    <message>
        <source>Cannot seek in file &quot;%1&quot;: %2</source>
        <translation>ファイル「%1」の中を移動できません：%2</translation>
    </message>
    <message>
        <source>Cannot close file &quot;%1&quot;: %2</source>
        <translation>ファイル「%1」を閉じられません：%2</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: it could not be read (%2)</source>
        <translation>「%1」に書き込めません：ファイルを読み込めませんでした（%2）</translation>
    </message>
    <message>
        <source>the save was cut off; the file&apos;s old contents are kept in &quot;%1&quot;</source>
        <translation>保存が途中で中断されました。ファイルの元の内容は「%1」に残っています</translation>
    </message>
</context>
<context>
    <name>PngWriter</name>
    <message>
        <source>Write Image (PNG): the picture is empty</source>
        <translation>画像が空です（PNG には幅や高さが 0 の画像を書き込めません）</translation>
    </message>
</context>
<context>
    <name>Recovery</name>
    <message>
        <source>The recovery copy &quot;%1&quot; cannot be read: %2</source>
        <translation>復元用のコピー「%1」は読めません: %2</translation>
    </message>
    <message>
        <source>the line &quot;%1&quot; is missing</source>
        <translation>「%1」の行がありません</translation>
    </message>
    <message>
        <source>the line &quot;%1&quot; is damaged</source>
        <translation>「%1」の行が壊れています</translation>
    </message>
    <message>
        <source>it is too large</source>
        <translation>大きすぎます</translation>
    </message>
    <message>
        <source>it is not a recovery copy of this program</source>
        <translation>このプログラムの復元用のコピーではありません</translation>
    </message>
    <message>
        <source>it holds no picture</source>
        <translation>画像がありません</translation>
    </message>
    <message>
        <source>it is not a plain file</source>
        <translation>通常のファイルではありません</translation>
    </message>
</context>
<context>
    <name>SheetAtlas</name>
    <message>
        <source>a JSON atlas holds only UTF-8 text; a cell name or the sheet&apos;s name is not</source>
        <translation>JSON アトラスには UTF-8 の文字列しか書けませんが、セルの名前か画像の名前がそうではありません</translation>
    </message>
</context>
<context>
    <name>SheetGrid</name>
    <message>
        <source>the grid&apos;s cell size, offset or spacing is out of range</source>
        <translation>グリッドのセルの大きさ、位置または間隔が範囲を超えています</translation>
    </message>
</context>
<context>
    <name>SheetJoin</name>
    <message>
        <source>a sheet of whole cells needs offsets of 0 or more</source>
        <translation>欠けのないセルだけのシートにするには、位置を 0 以上にしてください</translation>
    </message>
    <message>
        <source>the sheet would be %1 x %2 pixels, more than a picture may hold</source>
        <translation>シートが %1 × %2 ピクセルになり、画像の大きさの上限を超えます</translation>
    </message>
    <message>
        <source>the grid has %1 cells; at most %2 files are joined at once</source>
        <translation>グリッドのセルが %1 個あります。一度につなげるのは %2 ファイルまでです</translation>
    </message>
    <message>
        <source>%1: the picture is %2 pixels; the cell is %3</source>
        <translation>%1：画像は %2 ピクセルですが、セルは %3 ピクセルです</translation>
    </message>
    <message>
        <source>%1: the picture is %2 pixels; the cell is %3 (%4 inside the sheet)</source>
        <translation>%1：画像は %2 ピクセルですが、セルは %3 ピクセル（シートの内側は %4 ピクセル）です</translation>
    </message>
    <message>
        <source>no cell file in &quot;%1&quot; has a name of the template &quot;%2&quot;</source>
        <translation>フォルダ「%1」に、ファイル名の形「%2」に合うセルのファイルがありません</translation>
    </message>
    <message>
        <source>%1: it is not a regular file</source>
        <translation>%1：通常のファイルではありません</translation>
    </message>
</context>
<context>
    <name>SheetSlice</name>
    <message>
        <source>the folder &quot;%1&quot; does not exist</source>
        <translation>フォルダ「%1」がありません</translation>
    </message>
    <message>
        <source>the grid cuts the picture into %1 cells; at most %2 files are written at once</source>
        <translation>グリッドで画像が %1 個のセルに分かれます。一度に書き出せるのは %2 ファイルまでです</translation>
    </message>
    <message>
        <source>the name template &quot;%1&quot; gives more than one cell the name &quot;%2&quot;; use {index}, or {row} and {col}</source>
        <translation>ファイル名の形「%1」では、複数のセルが同じ名前「%2」になります。{index}、または {row} と {col} を使ってください</translation>
    </message>
</context>
<context>
    <name>Stream</name>
    <message>
        <source>Stream read error: wanted %1 bytes, got %2 (unexpected end of data)</source>
        <translation>読み込みエラー：%1 バイト読むところ、%2 バイトでデータが終わりました</translation>
    </message>
    <message>
        <source>Stream write error: wanted to write %1 bytes, wrote %2</source>
        <translation>書き込みエラー：%1 バイトのうち %2 バイトしか書き込めませんでした</translation>
    </message>
</context>
<context>
    <name>SystemError</name>
    <message>
        <source>No such file or directory</source>
        <translation>ファイルまたはフォルダが見つかりません</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>フォルダではありません</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>フォルダです</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>ファイルが既に存在します</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>アクセスが拒否されました</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>許可されていない操作です</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>読み取り専用のファイルシステムです</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>ディスクに空きがありません</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>ディスク使用量の上限を超えました</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>ファイルが大きすぎます</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>ファイル名が長すぎます</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>シンボリックリンクの段数が多すぎます</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>入出力エラーです</translation>
    </message>
    <message>
        <source>Cannot allocate memory</source>
        <translation>メモリが足りません</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>開いているファイルが多すぎます</translation>
    </message>
    <message>
        <source>Exec format error</source>
        <translation>実行できる形式のファイルではありません</translation>
    </message>
    <message>
        <source>Text file busy</source>
        <translation>ファイルは使用中です</translation>
    </message>
</context>
<context>
    <name>TiledTileset</name>
    <message>
        <source>the grid&apos;s offsets differ (%1 across, %2 down); a Tiled tileset has one margin</source>
        <translation>グリッドの位置が横 %1、縦 %2 と異なります。Tiled のタイルセットの余白は縦横共通です</translation>
    </message>
    <message>
        <source>the grid&apos;s spacings differ (%1 across, %2 down); a Tiled tileset has one spacing</source>
        <translation>グリッドの間隔が横 %1、縦 %2 と異なります。Tiled のタイルセットの間隔は縦横共通です</translation>
    </message>
    <message>
        <source>the grid&apos;s offset is negative; a Tiled tileset&apos;s margin is not</source>
        <translation>グリッドの位置が負の値です。Tiled のタイルセットの余白は負にできません</translation>
    </message>
</context>
</TS>
