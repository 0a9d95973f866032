// The page: hands the files and folders it is given to its worker, and
// shows what comes back for each: d88info's report, each disk's part of it
// beside its files (as links, with one ZIP of them) and its map. Nothing is
// sent anywhere: the worker is made from the script in worker-source.js,
// and every link is a blob of bytes made here.
//
// The page never waits long on its own work, however many results come: a
// message from the worker is stored and its section laid out at once, but a
// disk's map, its table and its links are made when the disk comes into
// view, and the ZIP of a disk's files when its link is clicked.
'use strict';

const decoder = new TextDecoder('utf-8');
const byId = (id) => document.getElementById(id);
const chooser = byId('images');
const folderChooser = byId('folder');
const statusLine = byId('status');
const results = byId('results');
const readingBox = byId('reading');
const readingLabel = byId('reading-label');
const filesRead = byId('files-read');
const stopButton = byId('stop');
const waitingLine = byId('waiting');

// The colours of the cuts on the map, in d88cut's order, DRIVER first: each
// keeps 3:1 against the map's background and its ink in both themes, also
// as the usual colour blindness sees them, and so are all about as light
// as each other; they stay apart by hue under each, and each cut's sectors
// carry its number besides.
const cutColours = ['#c47201', '#009786', '#8f13ff', '#a14ea9', '#636c3b', '#8376f8'];
const cellSize = 12;
const axisLeft = 26;
const axisTop = 16;
// An image with more disks than this shows each disk's files folded, one
// stop of the keyboard a disk, with a link past them all.
const foldedAbove = 4;
const zipOptions = {level: 0, mtime: new Date(1980, 0, 1)};

let worker = null;
let run = null;
let runCount = 0;
let imageCount = 0;
// Sets of files given while another is read, in the order given.
const waiting = [];

function element(tag, className, text) {
    const made = document.createElement(tag);
    if (className) {
        made.className = className;
    }
    if (text !== undefined) {
        made.textContent = text;
    }
    return made;
}

function plural(count, one, many) {
    return count + ' ' + (count === 1 ? one : many || one + 's');
}

// Japanese text (kana, kanji, full-width forms) is marked as such, so that
// it is read out and drawn as Japanese.
const japanese = /[\u3000-\u30ff\u3400-\u9fff\uf900-\ufaff\uff00-\uffef]/;
function markLanguage(node, text) {
    if (japanese.test(text)) {
        node.lang = 'ja';
    }
    return node;
}
function named(tag, className, text) {
    return markLanguage(element(tag, className, text), text);
}

function startWorker() {
    const script = URL.createObjectURL(new Blob([d88webWorkerSource], {type: 'text/javascript'}));
    worker = new Worker(script);
    URL.revokeObjectURL(script);
    worker.onmessage = (event) => queueMessages([event.data]);
    // The reader is loaded at once, so that the first file given is read
    // without waiting for it.
    worker.postMessage({prepare: true});
    worker.onerror = (event) => {
        event.preventDefault();
        worker = null;
        // After what it gave before it stopped.
        queueMessages([{type: 'stopped', message: 'The page\'s reader stopped: ' + (event.message || 'unknown error')}]);
    };
}

// Reads a set of files: File objects, {name, bytes} with the bytes in a
// Uint8Array, or folders as trees ({folder, entries}). A set given while
// another is read waits for it; what was shown stays.
function readFiles(items) {
    items = Array.from(items);
    if (items.length === 0) {
        return;
    }
    if (run !== null) {
        waiting.push(items);
        showWaiting();
        statusLine.textContent = describeSet(items) + ' will be read when the files read now are done.';
        return;
    }
    startRun(items);
}

function describeSet(items) {
    const names = items.map((item) => item.folder ?? item.name);
    return names.length === 1 ? names[0] : plural(names.length, 'file or folder', 'files and folders');
}

function showWaiting() {
    const files = waiting.reduce((total, items) => total + items.length, 0);
    waitingLine.hidden = waiting.length === 0;
    waitingLine.textContent = 'Then: ' + plural(files, 'file or folder', 'files and folders') +
        ' given meanwhile, read when these are done.';
}

function startRun(items) {
    if (worker === null) {
        startWorker();
    }
    delete document.body.dataset.state;
    document.body.classList.add('busy');
    run = {number: ++runCount, items, files: [], summaryLines: [], images: 0, unreadable: 0, notes: 0, total: 0,
           begun: 0, current: null};
    run.section = element('section', 'run');
    run.given = describeSet(items);
    run.heading = markLanguage(element('h2', '', 'Reading ' + run.given + ' …'), run.given);
    run.heading.id = 'run-' + run.number;
    run.summary = element('section', 'summary');
    run.summary.hidden = true;
    run.summary.append(element('h3', '', 'Summary'), element('pre', 'summary'));
    run.list = element('div', 'files');
    run.section.append(run.heading, run.summary, run.list);
    // The last set first, under the header; the earlier ones stay below.
    results.prepend(run.section);
    readingBox.hidden = false;
    filesRead.removeAttribute('value');
    readingLabel.textContent = 'Reading ' + describeSet(items) + ' …';
    statusLine.textContent = 'Reading ' + describeSet(items) + ' …';
    worker.postMessage({items});
}

function showProgress() {
    const view = run.current;
    const total = Math.max(run.total, run.begun);
    readingLabel.textContent = 'Reading file ' + run.begun + ' of ' + total + (view ? ': ' + view.name : '');
    const within = view && view.progress.max > 0 ? (view.progress.value || 0) : 0;
    filesRead.max = Math.max(1, total);
    filesRead.value = Math.max(0, run.begun - 1 + within);
}

function stopReading() {
    if (run === null) {
        return;
    }
    worker?.terminate();
    worker = null;
    // What the reader gave and the page has not shown yet is let go with it.
    queued.length = 0;
    endRun(true);
}

// The end of a set: what was read is said, and the next set waiting begins.
function endRun(stopped) {
    const ended = run;
    run = null;
    readingBox.hidden = true;
    document.body.classList.remove('busy');
    for (const view of ended.files) {
        finishImage(view);
        view.progress?.remove();
    }
    if (stopped && ended.summaryLines.length > 0) {
        // d88info's totals are of a whole set; those read are listed.
        ended.summary.querySelector('pre').textContent = ended.summaryLines.join('');
        ended.summary.hidden = false;
    }
    const files = Math.max(ended.total, ended.begun);
    let said;
    if (stopped) {
        said = 'Stopped after ' + plural(Math.max(0, ended.begun - 1), 'file') + ' of ' + files + ' read whole: ';
    } else {
        said = 'Done: ' + plural(ended.begun, 'file') + ' read: ';
    }
    said += ended.images === 0 ? 'no image read' : plural(ended.images, 'image') + ' read';
    if (ended.unreadable > 0) {
        said += ', ' + ended.unreadable + ' that could not be read';
    }
    if (ended.notes > 0) {
        said += ', ' + plural(ended.notes, 'note');
    }
    said += '.';
    ended.heading.textContent = ended.given + ': ' + said.replace(/^Done: /, '');
    statusLine.textContent = said;
    if (waiting.length > 0) {
        startRun(waiting.shift());
        showWaiting();
    } else {
        document.body.dataset.state = 'done';
    }
}

// One file's part of the page: its heading, its progress, its images.
function fileView(index, message) {
    const view = {section: element('section', 'file'), name: message.name, image: null, readAs: message.readAs,
                  source: null, images: []};
    view.section.append(named('h3', 'file-name', message.name));
    view.progress = element('progress');
    view.progress.max = 1;
    view.progress.setAttribute('aria-label', 'Reading ' + message.name);
    view.section.append(view.progress);
    run.list.append(view.section);
    run.files[index] = view;
    return view;
}

function imageView(view, place, className, number) {
    finishImage(view);
    const image = {view, place, className, number, section: element('section', className), parts: [], files: new Map(),
                   mapText: null, facts: null, id: 'image-' + ++imageCount};
    view.section.append(image.section);
    view.image = image;
    view.images.push(image);
    return image;
}

// The name a download of an image's files starts with: the name of the
// image's file, or of its member, without its folders and its ending.
function baseName(place) {
    const name = (place.member ?? place.path).split(/[\\/]/).pop();
    return name.replace(/\.[^.]*$/, '') || 'image';
}

// An image's report, split where each disk's part starts (byte offsets in
// its UTF-8 text).
function reportParts(image) {
    const bytes = image.report;
    // The blank line before each disk's part ends the part before it.
    const newline = 0x0A;
    const starts = [0, ...image.parts.map((start) => bytes[start] === newline ? start + 1 : start), bytes.length];
    const parts = [];
    for (let i = 0; i + 1 < starts.length; ++i) {
        parts.push(decoder.decode(bytes.subarray(starts[i], starts[i + 1])));
    }
    return parts;
}

// After an image's last message: its report, and for each disk its part
// of it, a place for its files and one for its map, filled when shown.
function finishImage(view) {
    const image = view?.image;
    if (!image || image.finished) {
        return;
    }
    image.finished = true;
    const section = image.section;
    const heading = named('h4', 'place', image.place);
    // An image file's place is its file's name, already above it.
    heading.hidden = image.place === view.name;
    section.append(heading);
    if (image.message !== undefined) {
        section.append(element('p', 'message', image.message));
        return;
    }
    if (image.mapText !== null) {
        image.facts = JSON.parse(image.mapText);
        image.mapText = null;
    }
    const parts = reportParts(image);
    const disks = image.facts ? image.facts.disks : [];
    const many = disks.length > foldedAbove;
    if (many) {
        const skip = element('a', 'skip', 'Skip past the ' + disks.length + ' disks of this image');
        skip.href = '#' + image.id + '-end';
        section.append(skip);
    }
    section.append(element('pre', 'report', parts[0]));
    disks.forEach((disk, order) => {
        section.append(diskView(image, disk, parts[order + 1] ?? '', many, heading.hidden ? 'h4' : 'h5'));
    });
    // With several Disk A, one ZIP of every disk's files, a folder a disk.
    if (image.files.size > 1) {
        const line = element('p', 'links');
        const link = zipLink('every Disk A\'s files as one ZIP', baseName(image.facts) + '-files.zip', () => {
            const all = {};
            for (const [index, files] of image.files) {
                all['disk ' + index] = entriesOf(files);
            }
            return all;
        });
        link.classList.add('zip-all');
        line.append(link);
        section.append(line);
    }
    const end = element('span', 'image-end');
    end.id = image.id + '-end';
    end.tabIndex = -1;
    section.append(end);
}

function entriesOf(files) {
    const entries = {};
    for (const file of files) {
        entries[file.name] = file.bytes;
    }
    return entries;
}

// A link whose ZIP is made when it is clicked.
function zipLink(text, fileName, entries) {
    const link = element('a', 'download zip', text);
    link.download = fileName;
    link.href = '#';
    link.addEventListener('click', () => {
        if (!link.dataset.made) {
            link.dataset.made = 'yes';
            link.href = URL.createObjectURL(new Blob([fflate.zipSync(entries(), zipOptions)], {type: 'application/zip'}));
        }
    });
    return link;
}

function diskView(image, disk, part, folded, level) {
    const box = element('section', 'disk');
    const heading = element(level);
    heading.id = image.id + '-disk-' + disk.index;
    heading.append('Disk ' + disk.index + ' ', named('span', '', '"' + disk.nameShown + '"'));
    box.append(heading);
    const body = element('div', 'disk-body');
    const report = element('pre', 'report');
    // The disk's name in its report is marked as its heading is.
    const nameAt = part.indexOf('"' + disk.nameShown + '"');
    if (nameAt >= 0 && japanese.test(disk.nameShown)) {
        const end = nameAt + disk.nameShown.length + 2;
        report.append(part.slice(0, nameAt), named('span', '', part.slice(nameAt, end)), part.slice(end));
    } else {
        report.textContent = part;
    }
    body.append(report);
    const files = image.files.get(disk.index);
    if (files) {
        const holder = element('div', 'disk-files');
        holder.dataset.disk = String(disk.index);
        const fold = element('details');
        fold.open = !folded;
        fold.append(element('summary', '', 'Disk ' + disk.index + '\'s files: ' + plural(files.length, 'file') +
            ' and their ZIP'));
        const list = element('ul', 'links');
        fold.append(list);
        // Opened once the disk is shown; until then its showing fills it.
        fold.addEventListener('toggle', () => {
            if (fold.open && box.dataset.shown === 'yes') {
                box.fill();
            }
        });
        holder.append(fold);
        body.append(holder);
        box.fold = fold;
        box.fill = () => fillLinks(image, disk, list, files);
    }
    box.append(body);
    if (disk.trackSectors.length > 0) {
        box.append(element('div', 'map-place'));
    }
    box.image = image;
    box.disk = disk;
    whenShown(box);
    return box;
}

// A disk's links, made once its files are shown, and only then.
function fillLinks(image, disk, list, files) {
    if (list.childElementCount > 0 || !list.parentElement.open) {
        return;
    }
    for (const file of files) {
        const link = element('a', 'download', file.name + ' (' + file.bytes.length + ' bytes)');
        link.href = URL.createObjectURL(new Blob([file.bytes], {type: 'application/octet-stream'}));
        link.download = file.name;
        const item = element('li');
        item.append(link);
        list.append(item);
    }
    const zip = zipLink('all ' + files.length + ' as one ZIP', baseName(image.facts) + '-disk' + disk.index + '.zip',
        () => entriesOf(files));
    const item = element('li');
    item.append(zip);
    list.append(item);
}

// Sections come into view in any number at once: each is filled in turn,
// a few milliseconds of work at a time.
const toShow = [];
let showing = false;
const shownObserver = new IntersectionObserver((entries) => {
    for (const entry of entries) {
        if (entry.isIntersecting) {
            shownObserver.unobserve(entry.target);
            toShow.push(entry.target);
        }
    }
    if (!showing && toShow.length > 0) {
        showing = true;
        setTimeout(showSome, 0);
    }
}, {rootMargin: '600px 0px'});

function whenShown(box) {
    shownObserver.observe(box);
}

function showSome() {
    const started = performance.now();
    while (toShow.length > 0 && performance.now() - started < 12) {
        showDisk(toShow.shift());
    }
    if (toShow.length > 0) {
        setTimeout(showSome, 0);
    } else {
        showing = false;
    }
}

function showDisk(box) {
    box.fill?.();
    const report = box.querySelector('pre.report');
    // A report wider than its box scrolls, also by keyboard.
    if (report.scrollWidth > report.clientWidth) {
        report.tabIndex = 0;
        report.setAttribute('aria-label', 'Disk ' + box.disk.index + '\'s report');
    }
    const place = box.querySelector('.map-place');
    if (place) {
        // Drawn once in the page, whose style gives its colours.
        const map = diskMap(box.image, box.disk);
        place.replaceWith(map);
        map.redraw();
        map.drawLegend();
    }
    box.dataset.shown = 'yes';
}

// The worker's messages are handled a few milliseconds at a time, so that
// however many arrive at once, the page's other work (a timer, a click, a
// disk coming into view) waits no longer than that.
const queued = [];
let handling = false;

function queueMessages(messages) {
    queued.push(...messages);
    if (!handling) {
        handling = true;
        setTimeout(handleSome, 0);
    }
}

function handleSome() {
    const started = performance.now();
    while (queued.length > 0 && performance.now() - started < 8) {
        received(queued.shift());
    }
    if (queued.length > 0) {
        setTimeout(handleSome, 0);
    } else {
        handling = false;
    }
}

function received(message) {
    if (run === null) {
        return;
    }
    const view = run.files[message.file];
    const text = () => decoder.decode(message.first);
    switch (message.type) {
    case 'plan':
        run.total = message.total;
        showProgress();
        break;
    case 'begin':
        ++run.begun;
        run.current = fileView(message.file, message);
        // The file it read, for its sectors to be read again: a File, or
        // the bytes given by the set's place in it.
        run.current.source = message.source instanceof Blob ? message.source : run.items[message.source?.given];
        showProgress();
        break;
    case 'progress':
        if (view && message.total > 0) {
            view.progress.value = message.done / message.total;
            showProgress();
        }
        break;
    case 'image': {
        const image = imageView(view, text(), 'image', message.number);
        image.report = message.second;
        ++run.images;
        break;
    }
    case 'reportParts':
        view.image.parts = text().split(',').filter((part) => part !== '').map(Number);
        break;
    case 'map':
        view.image.mapText = text();
        break;
    case 'file': {
        const image = view.image;
        if (!image.files.has(message.number)) {
            image.files.set(message.number, []);
        }
        image.files.get(message.number).push({name: text(), bytes: message.second});
        break;
    }
    case 'unreadable': {
        // An image that a refused read cut short was shown, and is not
        // counted as read.
        if (view.image && !view.image.finished && view.image.place === text() && view.image.message === undefined) {
            --run.images;
        }
        const image = imageView(view, text(), 'image unreadable');
        image.message = decoder.decode(message.second).trim();
        ++run.unreadable;
        break;
    }
    case 'note':
        ++run.notes;
        run.list.append(element('p', 'message note', text().trim()));
        break;
    case 'failed':
        if (view) {
            finishImage(view);
            view.section.append(element('p', 'message', message.message));
        } else {
            statusLine.textContent = message.message;
        }
        break;
    case 'summary':
        run.summaryLines.push(text());
        break;
    case 'totals':
        if (run.images + run.unreadable > 1) {
            run.summary.querySelector('pre').textContent = run.summaryLines.join('') + text();
            run.summary.hidden = false;
        }
        break;
    case 'end':
        finishImage(view);
        view.progress.remove();
        view.progress = null;
        run.current = null;
        break;
    case 'done':
        endRun(false);
        break;
    case 'stopped':
        statusLine.textContent = message.message;
        endRun(false);
        break;
    }
}

// ---- The map ---------------------------------------------------------------

// The map's own colours, from the page's style, so that they follow its
// theme: its background, the ink of its marks and numbers, the ring of a
// sector that no cut takes.
function mapStyle(node) {
    const style = getComputedStyle(node);
    const value = (name) => style.getPropertyValue(name).trim();
    return {background: value('--map-background'), ink: value('--map-ink'), ring: value('--map-ring'),
            chosen: value('--map-chosen')};
}

// One cell as the map and its legend draw it: a sector no cut takes is a
// ring, one a cut takes is filled with the cut's colour and carries its
// number; one that holds fewer bytes than its size code says has a corner
// cut off in ink, one with a status or a deleted-data mark an ink frame.
function drawCell(context, style, x, y, size, cell) {
    if (cell.cut !== undefined) {
        context.fillStyle = cutColours[cell.cut % cutColours.length];
        context.fillRect(x + 1, y + 1, size - 1, size - 1);
        context.fillStyle = style.ink;
        context.font = 'bold ' + Math.round(size * 0.7) + 'px system-ui, sans-serif';
        context.textAlign = 'center';
        context.textBaseline = 'middle';
        context.fillText(String(cell.cut + 1), x + 1 + (size - 1) / 2, y + 1 + size / 2);
    } else {
        context.strokeStyle = style.ring;
        context.lineWidth = 1;
        context.strokeRect(x + 1.5, y + 1.5, size - 2, size - 2);
    }
    context.fillStyle = style.ink;
    if (cell.short) {
        const corner = Math.round(size / 2.5);
        context.beginPath();
        context.moveTo(x + size, y + size - corner);
        context.lineTo(x + size, y + size);
        context.lineTo(x + size - corner, y + size);
        context.closePath();
        context.fill();
    }
    if (cell.flagged) {
        context.strokeStyle = style.ink;
        context.lineWidth = 2;
        context.strokeRect(x + 2, y + 2, size - 3, size - 3);
    }
}

// Which cut, if any, takes each sector of the listing: those its run
// copied, as the facts place them, by track and index in the track.
function cutSectors(cuts) {
    const taken = new Map();
    cuts.forEach((cut, order) => {
        for (const sector of cut.copiedSectors) {
            taken.set(sector.track + ':' + sector.index, order);
        }
    });
    return taken;
}

function sectorWords(cell, cuts) {
    const {c, h, r, n, sectorCount, size, marks} = cell.sector;
    return 'Track ' + cell.track + ', sector ' + (cell.slot + 1) + ' of the track: C ' + c + ' H ' + h + ' R ' + r +
        ' N ' + n + ', ' + sectorCount + ' sectors in the track, ' + size + ' data bytes' + (marks ? ', ' + marks : '') +
        (cell.short ? ', fewer than its size code says' : '') +
        (cell.cut !== undefined ? ', part of ' + cuts[cell.cut].file : '');
}

// A disk's map: tracks left to right, each track's sectors top to bottom
// in file order, numbered along both axes; one stop of the keyboard, whose
// arrow keys move from sector to sector and whose Enter shows the chosen
// sector's bytes; and the same as a table for screen readers.
function diskMap(image, disk) {
    const tracks = disk.trackSectors;
    const cuts = disk.cuts || [];
    const taken = cutSectors(cuts);
    const lastTrack = Math.max(...tracks.map((track) => track.track));
    const columns = lastTrack + 1;
    const rows = Math.max(1, ...tracks.map((track) => track.sectors.length));
    const cells = new Map();
    const byTrack = new Map(tracks.map((track) => [track.track, track]));
    for (const track of tracks) {
        track.sectors.forEach((sector, slot) => {
            const cut = taken.get(track.track + ':' + slot);
            const short = sector.size < (128 << Math.min(sector.n, 7));
            cells.set(track.track + ':' + slot, {track: track.track, slot, sector, cut, short, flagged: sector.flagged});
        });
    }

    const box = element('figure', 'map');
    const scroller = element('div', 'map-scroll');
    const canvas = element('canvas');
    const width = axisLeft + columns * cellSize + 1;
    const height = axisTop + rows * cellSize + 1;
    const scale = window.devicePixelRatio || 1;
    canvas.width = Math.ceil(width * scale);
    canvas.height = Math.ceil(height * scale);
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    canvas.tabIndex = 0;
    // Where the cells lie, for scripts and the test.
    Object.assign(canvas.dataset, {cell: cellSize, left: axisLeft, top: axisTop});
    canvas.setAttribute('role', 'application');
    canvas.setAttribute('aria-roledescription', 'disk map');
    canvas.setAttribute('aria-label', 'Map of disk ' + disk.index + ', ' + plural(tracks.length, 'track') +
        ': the arrow keys move from sector to sector, Enter shows the sector\'s bytes');
    scroller.append(canvas);
    const caption = element('figcaption');
    caption.append('Disk ' + disk.index + ' ', named('span', '', '"' + disk.nameShown + '"'),
        ': tracks left to right (0 to ' + lastTrack + '), each track\'s sectors top to bottom in file order, ' +
        'numbered from 1.');
    const shown = element('p', 'sector-header', 'Point at, tap or move to a sector with the arrow keys to see its ' +
        'header; click it or press Enter to see its bytes.');
    shown.setAttribute('aria-live', 'polite');
    const bytesView = element('div', 'sector-bytes');
    box.append(scroller, caption, legend(cuts, box), shown, bytesView, sectorTable(disk, tracks, cells, cuts, rows));

    const state = {track: tracks[0].track, slot: 0};
    const draw = () => {
        const style = mapStyle(box);
        const context = canvas.getContext('2d');
        context.setTransform(scale, 0, 0, scale, 0, 0);
        context.fillStyle = style.background;
        context.fillRect(0, 0, width, height);
        context.fillStyle = style.ink;
        context.font = '9px system-ui, sans-serif';
        context.textBaseline = 'alphabetic';
        context.textAlign = 'center';
        for (let track = 0; track <= lastTrack; ++track) {
            if (track % 5 === 0 || columns <= 10) {
                context.fillText(String(track), axisLeft + track * cellSize + cellSize / 2, axisTop - 4);
            }
        }
        context.textAlign = 'right';
        context.textBaseline = 'middle';
        for (let slot = 0; slot < rows; ++slot) {
            if (rows <= 32 || (slot + 1) % 4 === 0 || slot === 0) {
                context.fillText(String(slot + 1), axisLeft - 4, axisTop + slot * cellSize + cellSize / 2 + 1);
            }
        }
        for (const cell of cells.values()) {
            drawCell(context, style, axisLeft + cell.track * cellSize, axisTop + cell.slot * cellSize, cellSize, cell);
        }
        if (document.activeElement === canvas || state.chosen) {
            context.strokeStyle = style.chosen;
            context.lineWidth = 2;
            context.strokeRect(axisLeft + state.track * cellSize, axisTop + state.slot * cellSize, cellSize + 1,
                cellSize + 1);
        }
    };
    box.redraw = draw;
    const tell = () => {
        const cell = cells.get(state.track + ':' + state.slot);
        if (cell) {
            shown.textContent = sectorWords(cell, cuts);
        } else {
            shown.textContent = 'Track ' + state.track + ', sector ' + (state.slot + 1) + ': ' +
                (byTrack.has(state.track) ? 'no sector here' : 'absent');
        }
        return cell;
    };
    const at = (event) => {
        const bounds = canvas.getBoundingClientRect();
        return {track: Math.floor((event.clientX - bounds.left - axisLeft) / cellSize),
                slot: Math.floor((event.clientY - bounds.top - axisTop) / cellSize)};
    };
    const moveTo = (track, slot) => {
        state.track = Math.min(lastTrack, Math.max(0, track));
        state.slot = Math.min(rows - 1, Math.max(0, slot));
        const cell = tell();
        draw();
        return cell;
    };
    canvas.addEventListener('mousemove', (event) => {
        const place = at(event);
        if (place.track >= 0 && place.slot >= 0 && place.track <= lastTrack && place.slot < rows) {
            moveTo(place.track, place.slot);
        }
    });
    canvas.addEventListener('click', (event) => {
        const place = at(event);
        const cell = moveTo(place.track, place.slot);
        if (cell) {
            showBytes(image, disk, cell, cuts, bytesView);
        }
    });
    canvas.addEventListener('keydown', (event) => {
        const moves = {ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1]};
        if (moves[event.key]) {
            event.preventDefault();
            moveTo(state.track + moves[event.key][0], state.slot + moves[event.key][1]);
        } else if (event.key === 'Home' || event.key === 'End') {
            event.preventDefault();
            moveTo(event.key === 'Home' ? 0 : lastTrack, state.slot);
        } else if (event.key === 'Enter' || event.key === ' ') {
            event.preventDefault();
            const cell = tell();
            if (cell) {
                showBytes(image, disk, cell, cuts, bytesView);
            }
        }
    });
    canvas.addEventListener('focus', () => {
        tell();
        draw();
    });
    canvas.addEventListener('blur', draw);
    box.state = state;
    return box;
}

function legend(cuts, box) {
    const list = element('ul', 'legend');
    const item = (cell, text) => {
        const entry = element('li', 'swatch');
        const mark = element('canvas');
        const scale = window.devicePixelRatio || 1;
        mark.width = Math.ceil((cellSize + 1) * scale);
        mark.height = Math.ceil((cellSize + 1) * scale);
        mark.setAttribute('aria-hidden', 'true');
        mark.cell = cell;
        entry.append(mark, ' ' + text);
        list.append(entry);
    };
    item({}, 'sector');
    item({short: true}, 'holds fewer bytes than its size code says');
    item({flagged: true}, 'framed: a status or a deleted-data mark');
    cuts.forEach((cut, order) => item({cut: order}, cut.file));
    // Drawn with the map's colours, once the legend is in the page.
    box.drawLegend = () => {
        const style = mapStyle(box);
        for (const mark of list.querySelectorAll('canvas')) {
            const scale = mark.width / (cellSize + 1);
            const context = mark.getContext('2d');
            context.setTransform(scale, 0, 0, scale, 0, 0);
            context.fillStyle = style.background;
            context.fillRect(0, 0, cellSize + 1, cellSize + 1);
            drawCell(context, style, 0, 0, cellSize, mark.cell);
        }
    };
    return list;
}

// The map as a table, a track a row, for screen readers.
function sectorTable(disk, tracks, cells, cuts, rows) {
    // A table lays itself out as wide as its cells, whatever its width:
    // the box around it keeps it hidden.
    const hidden = element('div', 'visually-hidden');
    const table = element('table');
    hidden.append(table);
    table.append(element('caption', '', 'Disk ' + disk.index + '\'s sectors, a track a row, in file order'));
    const head = element('tr');
    head.append(element('th', '', 'Track'));
    for (let slot = 0; slot < rows; ++slot) {
        const cell = element('th', '', 'Sector ' + (slot + 1));
        cell.scope = 'col';
        head.append(cell);
    }
    const headPart = element('thead');
    headPart.append(head);
    const body = element('tbody');
    for (const track of tracks) {
        const row = element('tr');
        const name = element('th', '', 'Track ' + track.track);
        name.scope = 'row';
        row.append(name);
        for (let slot = 0; slot < track.sectors.length; ++slot) {
            const cell = cells.get(track.track + ':' + slot);
            const {c, h, r, n, size, marks} = cell.sector;
            row.append(element('td', '', 'C ' + c + ' H ' + h + ' R ' + r + ' N ' + n + ', ' + size + ' bytes' +
                (marks ? ', ' + marks : '') + (cell.short ? ', short' : '') +
                (cell.cut !== undefined ? ', ' + cuts[cell.cut].file : '')));
        }
        body.append(row);
    }
    table.append(headPart, body);
    return hidden;
}

// ---- A sector's bytes ------------------------------------------------------

let sectorWorker = null;
let sectorAsked = null;
let sectorNext = null;

// Asks the sector worker to read the sector again, through the same
// reading of the same file; one at a time, the last asked for next.
function showBytes(image, disk, cell, cuts, target) {
    const view = image.view;
    const request = {file: view.source, name: view.name, readAs: view.readAs, image: image.number, disk: disk.index,
                     track: cell.track, index: cell.slot};
    const job = {request, target, words: sectorWords(cell, cuts), cell};
    target.replaceChildren(element('p', '', 'Reading the bytes of track ' + cell.track + ', sector ' +
        (cell.slot + 1) + ' …'));
    if (sectorAsked) {
        sectorNext = job;
        return;
    }
    askSector(job);
}

function askSector(job) {
    if (sectorWorker === null) {
        const script = URL.createObjectURL(new Blob([d88webWorkerSource], {type: 'text/javascript'}));
        sectorWorker = new Worker(script);
        URL.revokeObjectURL(script);
        sectorWorker.onmessage = (event) => sectorRead(event.data);
    }
    sectorAsked = job;
    sectorWorker.postMessage({sector: job.request});
}

function sectorRead(message) {
    const job = sectorAsked;
    sectorAsked = null;
    const target = job.target;
    target.replaceChildren();
    const facts = message.facts;
    if (!facts.found) {
        target.append(element('p', 'message', 'The sector could not be read again' +
            (message.error ? ': ' + message.error : ': the file has changed since it was read.')));
    } else {
        const heading = element('p', 'bytes-heading', job.words + (facts.stopped ? '; ' + facts.stopped : '') +
            '. Its ' + plural(message.bytes.length, 'byte') + ':');
        const dump = element('pre', 'hex', hexDump(message.bytes));
        dump.tabIndex = 0;
        dump.setAttribute('aria-label', 'The bytes of track ' + job.cell.track + ', sector ' + (job.cell.slot + 1));
        target.append(heading, dump);
    }
    target.dataset.shown = job.cell.track + ':' + job.cell.slot;
    if (sectorNext) {
        const next = sectorNext;
        sectorNext = null;
        askSector(next);
    }
}

// Offset, 16 bytes in hex, and the same as text: ASCII, and the half-width
// katakana of code page 932; any other byte a dot.
function hexDump(bytes) {
    const lines = [];
    for (let at = 0; at < bytes.length; at += 16) {
        const row = bytes.subarray(at, at + 16);
        const hex = Array.from(row, (byte) => byte.toString(16).toUpperCase().padStart(2, '0')).join(' ');
        const text = Array.from(row, (byte) => byte >= 0x20 && byte < 0x7F ? String.fromCharCode(byte) :
            byte >= 0xA1 && byte <= 0xDF ? String.fromCharCode(0xFF61 + byte - 0xA1) : '.').join('');
        lines.push(at.toString(16).toUpperCase().padStart(4, '0') + '  ' + hex.padEnd(47) + '  ' + text);
    }
    return lines.join('\n') + (lines.length > 0 ? '\n' : '');
}

// ---- Folders ---------------------------------------------------------------

// The words d88info gives for what the browser says of an entry it would
// not read.
function reasonOf(error) {
    if (error?.name === 'NotFoundError') {
        return 'no such file or folder';
    }
    if (error?.name === 'SecurityError' || error?.name === 'NotAllowedError') {
        return 'permission denied';
    }
    return error?.message || String(error);
}

// A folder's entries, as the browser lists them: in batches, until a batch
// comes empty.
async function folderTree(entry) {
    const tree = {name: entry.name, folder: true, entries: []};
    const reader = entry.createReader();
    try {
        for (;;) {
            const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
            if (batch.length === 0) {
                break;
            }
            for (const child of batch) {
                tree.entries.push(await entryTree(child));
            }
        }
    } catch (error) {
        tree.error = reasonOf(error);
    }
    return tree;
}

async function entryTree(entry) {
    if (entry.isDirectory) {
        return folderTree(entry);
    }
    try {
        return {name: entry.name, file: await new Promise((resolve, reject) => entry.file(resolve, reject))};
    } catch (error) {
        return {name: entry.name, error: reasonOf(error)};
    }
}

// Reads what was dropped or given as entries (FileSystemEntry): a file as
// it is, a folder walked.
async function readEntries(entries) {
    const items = [];
    for (const entry of entries) {
        if (entry.isDirectory) {
            const tree = await folderTree(entry);
            items.push({folder: entry.name, entries: tree.entries, error: tree.error});
        } else {
            const tree = await entryTree(entry);
            if (tree.file) {
                items.push(tree.file);
            }
        }
    }
    readFiles(items);
}

// A folder chosen: its files, each with its path in the folder, made a tree.
function chosenFolder(files) {
    const roots = new Map();
    for (const file of files) {
        const parts = (file.webkitRelativePath || file.name).split('/');
        if (!roots.has(parts[0])) {
            roots.set(parts[0], {folder: parts[0], entries: []});
        }
        let folder = roots.get(parts[0]);
        for (const part of parts.slice(1, -1)) {
            let next = folder.entries.find((entry) => entry.folder && entry.name === part);
            if (!next) {
                next = {name: part, folder: true, entries: []};
                folder.entries.push(next);
            }
            folder = next;
        }
        folder.entries.push({name: parts[parts.length - 1], file});
    }
    return Array.from(roots.values());
}

// ---- The page's controls ---------------------------------------------------

// For scripts and the test: the page's reading of files given as bytes,
// and of entries as a drop gives them.
window.d88webReadFiles = readFiles;
window.d88webReadEntries = readEntries;
window.d88webCutColours = cutColours;

chooser.addEventListener('change', () => {
    readFiles(chooser.files);
    chooser.value = '';
});
folderChooser.addEventListener('change', () => {
    readFiles(chosenFolder(Array.from(folderChooser.files)));
    folderChooser.value = '';
});
stopButton.addEventListener('click', stopReading);
startWorker();
document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dropping');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    const items = Array.from(event.dataTransfer.items || []).filter((item) => item.kind === 'file');
    // The entries are to be had only while the drop is handled.
    const entries = items.map((item) => item.webkitGetAsEntry?.());
    if (entries.length > 0 && entries.every((entry) => entry)) {
        readEntries(entries);
    } else {
        readFiles(event.dataTransfer.files);
    }
});
// The maps follow the theme.
matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => {
    for (const map of document.querySelectorAll('figure.map')) {
        map.redraw?.();
        map.drawLegend?.();
    }
});
