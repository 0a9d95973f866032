// The page: hands the files it is given to its worker, and shows what comes
// back for each: d88info's report, the disk map, and the files of each
// Disk A as links, with one ZIP of them all. Nothing is sent anywhere: the
// worker is made from the script in worker-source.js, and every link is a
// blob of bytes made here.
'use strict';

const decoder = new TextDecoder('utf-8');
const chooser = document.getElementById('images');
const statusLine = document.getElementById('status');
const results = document.getElementById('results');
const summary = document.getElementById('summary');

// The colours of the cuts on the map, in d88cut's order, DRIVER first.
const cutColours = ['#d95f02', '#1b9e77', '#7570b3', '#e7298a', '#66a61e', '#e6ab02', '#a6761d'];
const cellSize = 7;

let worker = null;
let run = null;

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

function startWorker() {
    const script = URL.createObjectURL(new Blob([d88webWorkerSource], {type: 'text/javascript'}));
    worker = new Worker(script);
    worker.onmessage = (event) => received(event.data);
    worker.onerror = (event) => {
        event.preventDefault();
        statusLine.textContent = 'The page\'s reader stopped: ' + (event.message || 'unknown error');
        worker = null;
    };
}

// Reads files: File objects, or {name, bytes} with the bytes in a Uint8Array.
function readFiles(files) {
    if (files.length === 0) {
        return;
    }
    // One set of files at a time: the worker reads them in turn.
    if (document.body.classList.contains('busy')) {
        statusLine.textContent = 'Still reading the last files: give these again when it is done.';
        return;
    }
    if (worker === null) {
        startWorker();
    }
    // The last files' downloads go with their sections.
    if (run !== null) {
        run.links.forEach((url) => URL.revokeObjectURL(url));
    }
    results.replaceChildren();
    summary.hidden = true;
    delete document.body.dataset.state;
    run = {files: [], summaryLines: [], images: 0, links: []};
    statusLine.textContent = 'Reading ' + files.length + (files.length === 1 ? ' file' : ' files') + ' …';
    document.body.classList.add('busy');
    worker.postMessage({files: Array.from(files)});
}

// One file's part of the page: its heading, its progress, its images.
function fileView(index, name) {
    const view = {section: element('section', 'file'), image: null};
    view.section.append(element('h2', 'file-name', name));
    view.progress = element('progress');
    view.progress.max = 1;
    view.progress.removeAttribute('value');
    view.section.append(view.progress);
    results.append(view.section);
    run.files[index] = view;
    return view;
}

function imageView(view, place, className) {
    finishImage(view);
    const image = {section: element('section', className), place, disks: new Map(), map: null};
    const heading = element('h3', 'place', place);
    // An image file's place is its file's name, already above it.
    heading.hidden = place === view.section.querySelector('.file-name').textContent;
    image.section.append(heading);
    view.section.append(image.section);
    view.image = image;
    return image;
}

// The name a download of an image's files starts with: the name of the
// image's file, or of its member, without its folders and its ending.
function baseName(place) {
    const name = (place.member ?? place.path).split(/[\\/]/).pop();
    return name.replace(/\.[^.]*$/, '') || 'image';
}

function blobLink(bytes, fileName, text, type) {
    const link = element('a', 'download', text);
    link.href = URL.createObjectURL(new Blob([bytes], {type: type || 'application/octet-stream'}));
    run.links.push(link.href);
    link.download = fileName;
    return link;
}

function diskGroup(image, index) {
    let group = image.disks.get(index);
    if (group) {
        return group;
    }
    const facts = image.map ? image.map.disks.find((disk) => disk.index === index) : null;
    group = {files: [], box: element('div', 'disk-files')};
    group.box.dataset.disk = String(index);
    group.box.append(element('h4', '', 'Disk ' + index + (facts ? ' "' + facts.nameShown + '"' : '') + ': its files'));
    group.list = element('p', 'links');
    group.box.append(group.list);
    image.section.append(group.box);
    image.disks.set(index, group);
    return group;
}

// After an image's last file: the ZIP of each disk's files, and with
// several Disk A one of them all, a folder a disk.
function finishImage(view) {
    const image = view.image;
    if (!image || image.finished) {
        return;
    }
    image.finished = true;
    const options = {level: 0, mtime: new Date(1980, 0, 1)};
    const all = {};
    for (const [index, group] of image.disks) {
        const entries = {};
        for (const file of group.files) {
            entries[file.name] = file.bytes;
        }
        all['disk ' + index] = entries;
        const zipName = baseName(image.map) + '-disk' + index + '.zip';
        group.list.append(blobLink(fflate.zipSync(entries, options), zipName, 'all six as one ZIP', 'application/zip'));
        group.list.lastChild.classList.add('zip');
    }
    if (image.disks.size > 1) {
        const link = blobLink(fflate.zipSync(all, options), baseName(image.map) + '-files.zip',
            'every Disk A\'s files as one ZIP', 'application/zip');
        link.classList.add('zip', 'zip-all');
        const line = element('p', 'links');
        line.append(link);
        image.section.append(line);
    }
}

function received(message) {
    const view = run.files[message.file];
    const text = () => decoder.decode(message.first);
    switch (message.type) {
    case 'begin':
        fileView(message.file, message.name);
        break;
    case 'progress':
        if (view && message.total > 0) {
            view.progress.value = message.done / message.total;
        }
        break;
    case 'image': {
        const image = imageView(view, text(), 'image');
        const report = element('pre', 'report', decoder.decode(message.second));
        image.section.append(report);
        ++run.images;
        break;
    }
    case 'map':
        view.image.map = JSON.parse(text());
        drawMaps(view.image);
        break;
    case 'file': {
        const group = diskGroup(view.image, message.number);
        const name = text();
        group.files.push({name, bytes: message.second});
        group.list.append(blobLink(message.second, name, name + ' (' + message.second.length + ' bytes)'));
        break;
    }
    case 'unreadable': {
        const image = imageView(view, text(), 'image unreadable');
        image.section.append(element('p', 'message', decoder.decode(message.second).trim()));
        ++run.images;
        break;
    }
    case 'failed':
        if (view) {
            view.section.append(element('p', 'message', message.message));
        } else {
            statusLine.textContent = message.message;
        }
        break;
    case 'summary':
        run.summaryLines.push(text());
        break;
    case 'totals':
        if (run.images > 1) {
            summary.querySelector('pre').textContent = run.summaryLines.join('') + text();
            summary.hidden = false;
        }
        break;
    case 'end':
        finishImage(view);
        view.progress.remove();
        break;
    case 'done':
        document.body.classList.remove('busy');
        statusLine.textContent = 'Done: ' + run.images + (run.images === 1 ? ' image' : ' images') + ' read.';
        document.body.dataset.state = 'done';
        break;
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

function drawMaps(image) {
    for (const disk of image.map.disks) {
        const tracks = disk.trackSectors;
        // Only a Disk A has cuts.
        const cuts = disk.cuts || [];
        if (tracks.length === 0) {
            continue;
        }
        const box = element('figure', 'map');
        const lastTrack = Math.max(39, ...tracks.map((track) => track.track));
        const rows = Math.min(64, Math.max(16, ...tracks.map((track) => track.sectors.length)));
        const canvas = element('canvas');
        canvas.width = (lastTrack + 1) * cellSize + 1;
        canvas.height = rows * cellSize + 1;
        const taken = cutSectors(cuts);
        const context = canvas.getContext('2d');
        context.fillStyle = '#f3f3f3';
        context.fillRect(0, 0, canvas.width, canvas.height);
        const cells = new Map();
        for (const track of tracks) {
            track.sectors.slice(0, rows).forEach((sector, slot) => {
                const cut = taken.get(track.track + ':' + slot);
                const short = sector.size < (128 << Math.min(sector.n, 7));
                context.fillStyle = cut !== undefined ? cutColours[cut % cutColours.length] : short ? '#c33' : '#8a97a3';
                context.fillRect(track.track * cellSize + 1, slot * cellSize + 1, cellSize - 1, cellSize - 1);
                // A sector with a status or a deleted-data mark gets a dot.
                if (sector.flagged) {
                    context.fillStyle = '#000';
                    context.fillRect(track.track * cellSize + 2, slot * cellSize + 2, cellSize - 3, cellSize - 3);
                    context.fillStyle = '#fff';
                    context.fillRect(track.track * cellSize + 3, slot * cellSize + 3, cellSize - 5, cellSize - 5);
                }
                cells.set(track.track + ':' + slot, {track, sector, cut});
            });
        }
        const caption = element('figcaption', '', 'Disk ' + disk.index + ' "' + disk.nameShown + '": tracks left to right (0 to ' +
            lastTrack + '), each track\'s sectors top to bottom in file order.');
        const legend = element('p', 'legend');
        legend.append(swatch('#8a97a3', 'sector'), swatch('#c33', 'holds fewer bytes than its size code says'),
            swatch('#000', 'framed: a status or a deleted-data mark'));
        cuts.forEach((cut, order) => legend.append(swatch(cutColours[order % cutColours.length], cut.file)));
        const shown = element('p', 'sector-header', 'Point at or tap a sector to see its header.');
        const show = (event) => {
            const bounds = canvas.getBoundingClientRect();
            const x = Math.floor(((event.clientX - bounds.left) * canvas.width) / bounds.width / cellSize);
            const y = Math.floor(((event.clientY - bounds.top) * canvas.height) / bounds.height / cellSize);
            const cell = cells.get(x + ':' + y);
            if (!cell) {
                shown.textContent = 'Track ' + x + ': ' + (tracks.some((track) => track.track === x) ? 'no sector here' : 'absent');
                return;
            }
            const {c, h, r, n, sectorCount, size, marks} = cell.sector;
            shown.textContent = 'Track ' + cell.track.track + ', sector ' + (y + 1) + ' of the track: C ' + c + ' H ' + h +
                ' R ' + r + ' N ' + n + ', ' + sectorCount + ' sectors in the track, ' + size + ' data bytes' +
                (marks ? ', ' + marks : '') + (cell.cut !== undefined ? ', part of ' + cuts[cell.cut].file : '');
        };
        canvas.addEventListener('mousemove', show);
        canvas.addEventListener('click', show);
        box.append(canvas, caption, legend, shown);
        image.section.append(box);
    }
}

function swatch(colour, text) {
    const item = element('span', 'swatch');
    const mark = element('i');
    mark.style.background = colour;
    item.append(mark, document.createTextNode(' ' + text));
    return item;
}

// For scripts and the test: the page's reading of files given as bytes.
window.d88webReadFiles = readFiles;

chooser.addEventListener('change', () => readFiles(chooser.files));
document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dropping');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    readFiles(event.dataTransfer.files);
});
