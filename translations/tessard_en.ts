<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>ExchangeFile</name>
    <message>
        <source>外部ソフトに渡す一時ファイル %1 を作成できません。
%2</source>
        <translation>Cannot create the temporary file %1 for the external program.
%2</translation>
    </message>
</context>
<context>
    <name>ExternalEdit</name>
    <message>
        <source>「%1」はすぐに終了しましたが、画像はまだ変更されていません。
画像が保存されるまで待ちますか？</source>
        <translation>“%1” ended at once, but the picture has not been changed yet.
Wait until the picture is saved?</translation>
    </message>
    <message>
        <source>ファイルが見つかりません。</source>
        <translation>The file was not found.</translation>
    </message>
    <message>
        <source>実行する権限がありません。</source>
        <translation>You are not allowed to run it.</translation>
    </message>
    <message>
        <source>実行できる形式のファイルではありません。</source>
        <translation>The file is not a program.</translation>
    </message>
    <message>
        <source>「%1」の終了を待っています…</source>
        <translation>Waiting for “%1” to finish…</translation>
    </message>
    <message>
        <source>「%1」で画像が保存されるのを待っています…</source>
        <translation>Waiting for the picture to be saved in “%1”…</translation>
    </message>
    <message>
        <source>外部ソフト %1 を起動できません。
%2</source>
        <translation>Cannot start the external program %1.
%2</translation>
    </message>
</context>
<context>
    <name>ResizeRequest</name>
    <message>
        <source>幅 %1 ピクセル</source>
        <translation>A width of %1 pixels</translation>
    </message>
    <message>
        <source>高さ %1 ピクセル</source>
        <translation>A height of %1 pixels</translation>
    </message>
    <message>
        <source>幅 %1 %</source>
        <translation>A width of %1 %</translation>
    </message>
    <message>
        <source>高さ %1 %</source>
        <translation>A height of %1 %</translation>
    </message>
    <message>
        <source>幅 %1 %（%2 ピクセル）</source>
        <translation>A width of %1 % (%2 pixels)</translation>
    </message>
    <message>
        <source>高さ %1 %（%2 ピクセル）</source>
        <translation>A height of %1 % (%2 pixels)</translation>
    </message>
    <message>
        <source>幅 × 高さは %1 ピクセルまでです。</source>
        <translation>Width × height may be at most %1 pixels.</translation>
    </message>
    <message>
        <source>幅を入力してください。</source>
        <translation>Enter a width.</translation>
    </message>
    <message>
        <source>高さを入力してください。</source>
        <translation>Enter a height.</translation>
    </message>
    <message>
        <source>幅「%1」は整数ではありません。</source>
        <translation>The width “%1” is not a whole number.</translation>
    </message>
    <message>
        <source>高さ「%1」は整数ではありません。</source>
        <translation>The height “%1” is not a whole number.</translation>
    </message>
    <message>
        <source>%1は小さすぎます。1 ピクセル以上にしてください。</source>
        <translation>%1 is too small. Make it at least 1 pixel.</translation>
    </message>
    <message>
        <source>%1は大きすぎます。%2</source>
        <translation>%1 is too large. %2</translation>
    </message>
    <message>
        <source>%1 × %2 ピクセルは大きすぎます。%3</source>
        <translation>%1 × %2 pixels is too large. %3</translation>
    </message>
</context>
<context>
    <name>SaveQuestion</name>
    <message>
        <source>変更を保存しますか？</source>
        <translation>Save the changes?</translation>
    </message>
</context>
<context>
    <name>SoftSlots</name>
    <message>
        <source>未登録</source>
        <translation>Empty</translation>
    </message>
</context>
<context>
    <name>TWaitNote</name>
    <message>
        <source>待つのをやめる</source>
        <translation>Stop Waiting</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TfmAnimationPreview</name>
    <message>
        <source>アニメーションのプレビュー</source>
        <translation>Animation Preview</translation>
    </message>
    <message>
        <source>前のフレーム</source>
        <translation>Previous Frame</translation>
    </message>
    <message>
        <source>再生</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>次のフレーム</source>
        <translation>Next Frame</translation>
    </message>
    <message>
        <source>1 秒あたりのフレーム数</source>
        <translation>Frames per second</translation>
    </message>
    <message>
        <source>倍率</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>フレームがありません</source>
        <translation>No frames</translation>
    </message>
    <message>
        <source>フレーム %1 / %2</source>
        <translation>Frame %1 of %2</translation>
    </message>
    <message>
        <source>一時停止</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>フレーム/秒</source>
        <translation>fps</translation>
    </message>
</context>
<context>
    <name>TfmExportCells</name>
    <message>
        <source>すべてのセルを書き出す</source>
        <translation>Export All Cells</translation>
    </message>
    <message>
        <source>参照...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>{name} 画像の名前、{row} 行、{col} 列、{index} 番号（{index:04} で 4 桁）</source>
        <translation>{name} picture name, {row} row, {col} column, {index} number ({index:04} for 4 digits)</translation>
    </message>
    <message>
        <source>形式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>横</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <source>縦</source>
        <translation>Vertical</translation>
    </message>
    <message>
        <source>空のセルを書き出さない（すべて透明、またはすべて同じ色）</source>
        <translation>Skip empty cells (all transparent, or all one colour)</translation>
    </message>
    <message>
        <source>端で欠けたセルも書き出す</source>
        <translation>Also export the partial cells at the edges</translation>
    </message>
    <message>
        <source>グリッド:</source>
        <translation>Grid:</translation>
    </message>
    <message>
        <source>書き出し先フォルダ:</source>
        <translation>Folder:</translation>
    </message>
    <message>
        <source>ファイル名:</source>
        <translation>File names:</translation>
    </message>
    <message>
        <source>セルの間隔:</source>
        <translation>Spacing:</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>書き出し先フォルダ</source>
        <translation>Export to Folder</translation>
    </message>
    <message>
        <source>セル %1 × %2、位置 (%3, %4)：%5 個のセル</source>
        <translation>Cell size %1 × %2, offset (%3, %4); cells: %5</translation>
    </message>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>ファイル名の形が正しくありません。
%1</source>
        <translation>The file names are not valid.
%1</translation>
    </message>
    <message>
        <source>ファイル名の拡張子が形式と合いません。</source>
        <translation>The extension in the file names does not match the format.</translation>
    </message>
    <message>
        <source>フォルダ %1 がありません。</source>
        <translation>The folder %1 does not exist.</translation>
    </message>
    <message>
        <source>透明な余白を削る</source>
        <translation>Trim transparent margins</translation>
    </message>
    <message>
        <source>データファイル</source>
        <translation>Data file</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>JSON アトラス</source>
        <translation>JSON atlas</translation>
    </message>
    <message>
        <source>Tiled タイルセット</source>
        <translation>Tiled tileset</translation>
    </message>
    <message>
        <source>画像をファイルに保存すると選べます。</source>
        <translation>Available once the picture is saved to a file.</translation>
    </message>
</context>
<context>
    <name>TfmMain</name>
    <message>
        <source>バージョン情報</source>
        <translation>About Tessard</translation>
    </message>
    <message>
        <source>クリップボードから読み込めません</source>
        <translation>Cannot read from the clipboard</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙへｺﾋﾟｰ</source>
        <translation>Copy to File</translation>
    </message>
    <message>
        <source>ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)</source>
        <translation>Bitmap (*.bmp)</translation>
    </message>
    <message>
        <source>%1 は既に存在します。
上書きしますか？</source>
        <translation>%1 already exists.
Do you want to replace it?</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙから貼り付け</source>
        <translation>Paste from File</translation>
    </message>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>画像ファイル %1 は開けません。</source>
        <translation>Cannot open the picture file %1.</translation>
    </message>
    <message>
        <source>無題.bmp</source>
        <translation>Untitled.bmp</translation>
    </message>
    <message>
        <source>画像ファイル %1 は保存できません。
%2</source>
        <translation>Cannot save the picture file %1.
%2</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>サイズ固定</source>
        <translation>Fixed Size</translation>
    </message>
    <message>
        <source>ズームイン</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>ズームアウト</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>微調整</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>開く(&amp;O)...</source>
        <translation>&amp;Open...</translation>
    </message>
    <message>
        <source>Plug-in 設定(&amp;S)...</source>
        <translation>&amp;Plug-in Folder...</translation>
    </message>
    <message>
        <source>上書き保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>名前をつけて保存(&amp;A)...</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>編集(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>やり直し(&amp;R)</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>切り取り(&amp;T)</source>
        <translation>Cu&amp;t</translation>
    </message>
    <message>
        <source>ｺﾋﾟｰ(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>貼り付け(&amp;P)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>選択の解除(&amp;S)</source>
        <translation>De&amp;select</translation>
    </message>
    <message>
        <source>ｷｬﾝﾊﾞｽのｻｲｽﾞ(&amp;A)...</source>
        <translation>Canvas Si&amp;ze...</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙへｺﾋﾟｰ(&amp;O)...</source>
        <translation>C&amp;opy to File...</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙから貼り付け(&amp;F)...</source>
        <translation>Paste &amp;from File...</translation>
    </message>
    <message>
        <source>外部ソフト(&amp;O)</source>
        <translation>E&amp;xternal Programs</translation>
    </message>
    <message>
        <source>登録(&amp;R)</source>
        <translation>&amp;Register...</translation>
    </message>
    <message>
        <source>表示(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>拡大(&amp;B)</source>
        <translation>Zoom &amp;In</translation>
    </message>
    <message>
        <source>縮小(&amp;S)</source>
        <translation>Zoom &amp;Out</translation>
    </message>
    <message>
        <source>標準に戻す(&amp;N)</source>
        <translation>&amp;Normal Size</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;A)</source>
        <translation>&amp;About Tessard</translation>
    </message>
    <message>
        <source>Susie Plug-in ファイルを一つ選択してください。</source>
        <translation>Choose a Susie Plug-in File</translation>
    </message>
    <message>
        <source>Susie Plug-in</source>
        <translation>Susie plug-ins</translation>
    </message>
    <message>
        <source>ビットマップ (*.bmp)</source>
        <translation>Bitmap (*.bmp)</translation>
    </message>
    <message>
        <source>設定しました</source>
        <translation>Plug-in Folder Set</translation>
    </message>
    <message>
        <source>設定ファイル %1 に書き込めません。
%2</source>
        <translation>Cannot write the settings file %1.
%2</translation>
    </message>
    <message>
        <source>すべてのセルを書き出す(&amp;E)...</source>
        <translation>&amp;Export All Cells...</translation>
    </message>
    <message>
        <source>グリッド表示(&amp;G)</source>
        <translation>Show &amp;Grid</translation>
    </message>
    <message>
        <source>書き出したファイル: %1
飛ばした空のセル: %2
除いた端のセル: %3</source>
        <translation>Files written: %1
Empty cells skipped: %2
Partial cells left out: %3</translation>
    </message>
    <message>
        <source>残した既存のファイル: %1</source>
        <translation>Existing files kept: %1</translation>
    </message>
    <message>
        <source>無題</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>セルを書き出せません。
%1</source>
        <translation>Cannot export the cells.
%1</translation>
    </message>
    <message>
        <source>書き出すセルがありません。

%1</source>
        <translation>There are no cells to export.

%1</translation>
    </message>
    <message>
        <source>書き出し先に同じ名前のファイルが %1 個あります（%2 など）。
置き換えますか？

「いいえ」では今あるファイルをそのまま残し、ほかのセルだけを書き出します。</source>
        <translation>Files with the same names are already in the folder: %1 (for example %2).
Replace them?

“No” keeps the existing files and exports only the other cells.</translation>
    </message>
    <message>
        <source>セルを書き出しています...</source>
        <translation>Exporting the cells...</translation>
    </message>
    <message>
        <source>セルを書き出せませんでした。
%1

%2</source>
        <translation>Exporting the cells failed.
%1

%2</translation>
    </message>
    <message>
        <source>セルを書き出しました。

%1</source>
        <translation>The cells have been exported.

%1</translation>
    </message>
    <message>
        <source>書き出しを中止しました。

%1</source>
        <translation>The export was cancelled.

%1</translation>
    </message>
    <message>
        <source>セルを書き出しましたが、データファイル %1 を書き出せませんでした。
%2

%3</source>
        <translation>The cells were exported, but the data file %1 could not be written.
%2

%3</translation>
    </message>
    <message>
        <source>データファイル: %1</source>
        <translation>Data file: %1</translation>
    </message>
    <message>
        <source>PNG 画像 (*.png)</source>
        <translation>PNG Image (*.png)</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>画像ﾌｧｲﾙ (%1)</source>
        <translation>Pictures (%1)</translation>
    </message>
    <message>
        <source>すべてのファイル (*)</source>
        <translation>All Files (*)</translation>
    </message>
    <message>
        <source>画像ファイル %1 の前回の保存は途中で中断されました。元の内容が %2 に残っています。元の内容に戻しますか？</source>
        <translation>The last save of the picture file %1 was cut off. Its old contents are kept in %2. Restore the old contents?</translation>
    </message>
    <message>
        <source>画像ファイル %1 には絵がありません。</source>
        <translation>The picture file %1 holds no picture.</translation>
    </message>
    <message>
        <source>画像ファイル %1 の前回の保存は途中で中断され、元の内容が %2 に残っています。保存するとこの元の内容は削除されます。保存しますか？</source>
        <translation>The last save of the picture file %1 was cut off, and its old contents are kept in %2. Saving deletes these old contents. Save?</translation>
    </message>
    <message>
        <source>16 ビットのサンプル</source>
        <translation>16-bit samples</translation>
    </message>
    <message>
        <source>テキスト</source>
        <translation>text</translation>
    </message>
    <message>
        <source>EXIF</source>
        <translation>EXIF</translation>
    </message>
    <message>
        <source>この画像を保存すると失われる情報があります: %1。保存しますか？</source>
        <translation>Saving this picture loses information: %1. Save it?</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>間隔</source>
        <translation>Spacing</translation>
    </message>
    <message>
        <source>グリッドを検出(&amp;D)</source>
        <translation>&amp;Detect Grid</translation>
    </message>
    <message>
        <source>この画像にはグリッドが見つかりません。</source>
        <translation>No grid can be found in this picture.</translation>
    </message>
    <message>
        <source>セルが画像より大きくなります（%1 ピクセルまで）。</source>
        <translation>The cell would be larger than the picture (at most %1 pixels).</translation>
    </message>
    <message>
        <source>セルの大きさ: %1 ピクセル</source>
        <translation>Cell size: %1 pixels</translation>
    </message>
    <message>
        <source>「/」の後には分ける数を書きます。</source>
        <translation>Write the number of cells after &quot;/&quot;.</translation>
    </message>
    <message>
        <source>分ける数は 1 以上です。</source>
        <translation>The number of cells must be at least 1.</translation>
    </message>
    <message>
        <source>画像が小さすぎて %1 個に分けられません。</source>
        <translation>The picture is too small to divide into %1 cells.</translation>
    </message>
    <message>
        <source>セルの大きさは数字で書きます。</source>
        <translation>Write the cell size as a number.</translation>
    </message>
    <message>
        <source>セルの大きさは 1 ピクセル以上です。</source>
        <translation>The cell size must be at least 1 pixel.</translation>
    </message>
    <message>
        <source>セルが大きすぎます。</source>
        <translation>The cell is too large.</translation>
    </message>
    <message>
        <source>最近使ったファイル(&amp;R)</source>
        <translation>Open &amp;Recent</translation>
    </message>
    <message>
        <source>一覧を消去</source>
        <translation>Clear List</translation>
    </message>
    <message>
        <source>アニメーションのプレビュー(&amp;P)</source>
        <translation>Animation &amp;Preview</translation>
    </message>
    <message>
        <source>画像をグリッドで区切ってスプライトやタイルを切り出し、貼り戻すツールです。</source>
        <translation>Cuts sprites and tiles out of a picture on a grid and puts them back.</translation>
    </message>
    <message>
        <source>設定ファイル: %1</source>
        <translation>Settings file: %1</translation>
    </message>
    <message>
        <source>等倍で貼り付け(&amp;1)</source>
        <translation>Paste at &amp;Actual Size</translation>
    </message>
    <message>
        <source>全体を表示(&amp;W)</source>
        <translation>Fit &amp;Whole Picture</translation>
    </message>
    <message>
        <source>セル %1, %2 (#%3)</source>
        <translation>Cell %1, %2 (#%3)</translation>
    </message>
    <message>
        <source>選択 %1, %2, %3 × %4 (%5 × %6 セル)</source>
        <translation>Selection %1, %2, %3 × %4 (%5 × %6 cells)</translation>
    </message>
    <message>
        <source>選択なし</source>
        <translation>No selection</translation>
    </message>
    <message>
        <source>セル %1 × %2</source>
        <translation>Cell size %1 × %2</translation>
    </message>
    <message>
        <source>%1 ビット パレット</source>
        <translation>%1-bit palette</translation>
    </message>
    <message>
        <source>%1 ビット RGB</source>
        <translation>%1-bit RGB</translation>
    </message>
    <message>
        <source>%1, 透過あり</source>
        <translation>%1, with transparency</translation>
    </message>
    <message>
        <source>復元用のコピーを書き込めません。
%1</source>
        <translation>The recovery copy cannot be written.
%1</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>前回保存されなかった画像があります。復元しますか？</source>
        <translation>A picture was not saved last time. Restore it?</translation>
    </message>
    <message>
        <source>この画像は復元できなくなります。削除しますか？</source>
        <translation>This picture can no longer be restored. Delete it?</translation>
    </message>
    <message>
        <source>前回保存されなかった画像の復元用のコピーが読めません。削除しますか？</source>
        <translation>The recovery copy of a picture that was not saved last time cannot be read. Delete it?</translation>
    </message>
    <message>
        <source>%1 をプラグインで読み込んでいます...</source>
        <translation>Reading %1 through a plug-in...</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>%1 が異常終了しました。</source>
        <translation>%1 stopped unexpectedly.</translation>
    </message>
    <message>
        <source>%1 が応答しなくなりました。</source>
        <translation>%1 stopped responding.</translation>
    </message>
    <message>
        <source>%1 が不正なデータを返しました。</source>
        <translation>%1 returned invalid data.</translation>
    </message>
    <message>
        <source>プラグインを動かすプログラム %1 を起動できません。</source>
        <translation>Cannot start %1, the program that runs the plug-ins.</translation>
    </message>
    <message>
        <source>プラグインを動かすプログラム %1 が画像を渡せませんでした（%2）。</source>
        <translation>%1, the program that runs the plug-ins, could not hand over the picture (%2).</translation>
    </message>
</context>
<context>
    <name>TfmOption</name>
    <message>
        <source>参照</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>オプション</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>外部ソフト</source>
        <translation>External Programs</translation>
    </message>
    <message>
        <source>名前</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>ファイル</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>一時ファイルのフォルダ</source>
        <translation>Folder for temporary files</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>すべてのファイル (*)</source>
        <translation>All Files (*)</translation>
    </message>
</context>
<context>
    <name>TfmResize</name>
    <message>
        <source>サイズ変更</source>
        <translation>Canvas Size</translation>
    </message>
    <message>
        <source>ピクセル</source>
        <translation>Pixels</translation>
    </message>
    <message>
        <source>パーセント</source>
        <translation>Percent</translation>
    </message>
    <message>
        <source>現在の絵を伸縮</source>
        <translation>Stretch the picture</translation>
    </message>
    <message>
        <source>縦横比固定</source>
        <translation>Keep aspect ratio</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>絵のサイズを変更しています…</source>
        <translation>Resizing the picture…</translation>
    </message>
    <message>
        <source>メモリが足りないため、%1 × %2 ピクセルの絵を作れません。</source>
        <translation>Not enough memory for a picture of %1 × %2 pixels.</translation>
    </message>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>この変更は元に戻せません。</source>
        <translation>This resize cannot be undone.</translation>
    </message>
</context>
<context>
    <name>Translation</name>
    <message>
        <source>メモリが足りません。</source>
        <translation>Not enough memory.</translation>
    </message>
    <message>
        <source>ファイルが壊れているか、読めない形式です。</source>
        <translation>The file is damaged or not in a form Tessard can read.</translation>
    </message>
</context>
</TS>
